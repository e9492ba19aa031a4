/*
 * Checks how design units become pixels: a DPI turns into a factor relative to 96, the design
 * value is multiplied by it, and the float product is rounded. The last test covers the globals
 * ScaleFactorX and ScaleFactorY, where 0 means not read yet. It overwrites both, so it zeroes them
 * again at the end.
 */
#include <gtest/gtest.h>

#include "ui/support/guards.h"

#include "ui/support/scaling.h"

#include <windows.h>

namespace {

struct ScalingCase {
    int dpi;
    float design;
    int pixels;
};

TEST(Scaling, DesignValuesAtCommonDpis)
{
    // At 144 DPI the factor is 1.5, so 527 gives 790.5 and goes down to 790, while 113 gives 169.5
    // and goes up to 170.
    const ScalingCase cases[] = {
        {96, 0, 0},      {96, 776, 776},   {96, 516, 516},   {96, 13, 13},     {96, 705, 705},
        {120, 776, 970}, {120, 516, 645},  {120, 6, 8},      {120, 13, 16},    {120, 705, 881},
        {120, 46, 58},   // a 40-pixel toolbar plus 6: 57.5 goes to 58
        {144, 776, 1164}, {144, 527, 790}, {144, 359, 538},  {144, 113, 170},  {144, 13, 20},
        {144, 516, 774}, {110, 776, 889},  {110, 516, 591},
    };
    for (const ScalingCase& scaling : cases) {
        float pixels = ScaleDesignValue(ScaleFactorForDpi(scaling.dpi), scaling.design);
        EXPECT_EQ(RoundHalfEven(pixels), scaling.pixels) << scaling.design << " at " << scaling.dpi << " DPI";
    }
}

TEST(Scaling, FactorsAreSinglePrecisionQuotients)
{
    EXPECT_EQ(ScaleFactorForDpi(96), 1.0f);
    EXPECT_EQ(ScaleFactorForDpi(120), 1.25f);
    EXPECT_EQ(ScaleFactorForDpi(144), 1.5f);
    // 110/96 has no exact binary form; widening a float to double is exact, so this pins every bit
    // of the rounded quotient.
    EXPECT_EQ(static_cast<double>(ScaleFactorForDpi(110)), 1.1458333730697632);
    EXPECT_EQ(ScaleFactorForDpi(0), 0.0f);
}

TEST(Scaling, HalvesGoToTheEvenNeighbour)
{
    const struct { float value; int rounded; } cases[] = {
        {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {790.5f, 790}, {57.5f, 58}, {7.5f, 8},
        {-0.5f, 0}, {-1.5f, -2}, {2.4999f, 2}, {2.5001f, 3}, {-70.5f, -70},
    };
    for (const auto& rounding : cases)
        EXPECT_EQ(RoundHalfEven(rounding.value), rounding.rounded) << rounding.value;
}

TEST(Scaling, FirstCallReadsTheScreenAndCachesTheFactor)
{
    ScaleFactorX = 0.0f;
    ScaleFactorY = 0.0f;
    // Zero scales to zero at any DPI, so what counts here is the factor the call stores.
    EXPECT_EQ(DesignToPixelsX(0.0f), 0.0f);
    EXPECT_EQ(ScaleFactorX, ScaleFactorForDpi(ScreenDpi(LOGPIXELSX)));
    EXPECT_EQ(ScaleFactorY, 0.0f) << "the vertical axis is read on its own first call";
    EXPECT_EQ(DesignToPixelsY(10.0f), 10.0f * ScaleFactorForDpi(ScreenDpi(LOGPIXELSY)));

    // Once known, a factor is used as it is; the screen is not read again.
    ScaleFactorX = 1.25f;
    ScaleFactorY = 1.5f;
    EXPECT_EQ(DesignToPixelsX(13.0f), 16.25f);
    EXPECT_EQ(DesignToPixelsY(13.0f), 19.5f);
    ScaleFactorX = 0.0f;
    ScaleFactorY = 0.0f;
}

}  // namespace
