#include "ui/support/scaling.h"

#include "ui/support/guards.h"
#include "ui/support/layout.h"

#include <windows.h>

#include <cmath>

float ScaleFactorX = 0.0f;
float ScaleFactorY = 0.0f;

namespace {

constexpr double kDesignDpi = 96.0;

// Reads one axis's DPI from the screen. A screen without a device context
// or reporting 0 leaves the factor unknown, so the next call asks again.
float ReadScaleFactor(int capability)
{
    return ScaleFactorForDpi(ScreenDpi(capability));
}

float DesignToPixels(float& factor, int capability, float value)
{
    if (factor == 0.0f)
        factor = ReadScaleFactor(capability);
    return ScaleDesignValue(factor, value);
}

}  // namespace

float ScaleFactorForDpi(int dpi)
{
    return static_cast<float>(dpi / kDesignDpi);
}

float ScaleDesignValue(float factor, float value)
{
    return factor * value;
}

int RoundHalfEven(float value)
{
    return static_cast<int>(std::lrint(value));
}

ScaleFactors CurrentScaleFactors()
{
    DesignToPixelsX(0.0f);
    DesignToPixelsY(0.0f);
    return ScaleFactors{ScaleFactorX, ScaleFactorY};
}

float DesignToPixelsX(float value)
{
    return DesignToPixels(ScaleFactorX, LOGPIXELSX, value);
}

float DesignToPixelsY(float value)
{
    return DesignToPixels(ScaleFactorY, LOGPIXELSY, value);
}
