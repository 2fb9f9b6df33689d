/*
 * Runs one CFrameTiming through four frames in a row. Each frame's elapsed time is clamped, scaled
 * and added to an accumulator, and whole 1/60-second steps are taken out of it.
 */
#include "FrameTiming.h"

#include <gtest/gtest.h>

TEST(FrameTimingTest, StepsAreWholeSixtiethsOfTheClampedScaledDelta)
{
    struct Case
    {
        double elapsed;
        double timeScale;
        double frameDelta;
        int64_t steps;
        double accumulator;
    };
    // Each row continues from the accumulator the row before left.
    const Case cases[] = {
        {0.010, 1.0, 0.010, 0, 0.010},
        {0.010, 1.0, 0.010, 1, 0.020 - 1.0 / 60},
        {0.5, 1.0, 0.0625, 3, 0.020 - 1.0 / 60 + 0.0625 - 3.0 / 60},
        {0.050, 2.0, 0.100, 6, 0.020 - 1.0 / 60 + 0.0625 - 3.0 / 60 + 0.100 - 6.0 / 60},
    };
    // In the third row 0.5 s is clamped to 0.0625. In the fourth, 0.05 s at scale 2 gives 0.1, so
    // the clamp applies before scaling. The accumulator then holds 0.0033 + 0.0625 = 0.0658, which
    // is 3.95 sixtieths and yields 3 steps.
    CFrameTiming timing;
    timing.Reset();
    for (const Case& c : cases)
    {
        timing.SetTimeScale(c.timeScale);
        timing.AdvanceBy(c.elapsed);
        EXPECT_DOUBLE_EQ(timing.GetFrameDelta(), c.frameDelta);
        EXPECT_EQ(timing.GetSteps(), c.steps);
        EXPECT_NEAR(timing.GetAccumulator(), c.accumulator, 1e-12);
    }
}
