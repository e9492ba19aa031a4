// Design units: pixels of a 96-DPI display, turned into device pixels by the
// display's logical DPI over 96, each axis on its own.
#pragma once

// The factor in force per axis; 0.0 until the first call for that axis has
// read the display's DPI.
extern float ScaleFactorX;
extern float ScaleFactorY;

float DesignToPixelsX(float value);
float DesignToPixelsY(float value);

// Both factors, each read from the display on its first use.
struct ScaleFactors;
ScaleFactors CurrentScaleFactors();

// The factor for a logical DPI, as a single: DPI / 96 computed in double.
float ScaleFactorForDpi(int dpi);

// A design value in pixels under a factor, rounded to single precision.
float ScaleDesignValue(float factor, float value);

// Rounds to the nearest integer with halves going to the even neighbour.
int RoundHalfEven(float value);
