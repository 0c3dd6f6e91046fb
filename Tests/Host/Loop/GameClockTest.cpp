/*
 * Checks a game clock that takes over the platform's time source. It counts virtual frames without
 * rounding drift, gives the former source back when it is destroyed, and can pass from virtual to
 * real time without stepping backwards.
 */
#include "GameClock.h"
#include "Support/ScopedTestClock.h"
#include "Time/PlatformTime.h"

#include <gtest/gtest.h>

TEST(GameClockTest, ReplacesThePlatformClockAndPutsThePreviousSourceBack)
{
    // An outer clock fixed at 1234.5 makes the restored source easy to recognise once the inner
    // scope has ended.
    const FScopedTestClock Outer(1234.5);
    {
        FGameClock Clock(60, 1.0);
        EXPECT_TRUE(Clock.IsVirtual());
        EXPECT_EQ(FPlatformTime::Seconds(), 0.0) << "game time starts at 0";
        Clock.StepVirtualFrame();
        EXPECT_EQ(FPlatformTime::Seconds(), 1.0 / 60.0);
        EXPECT_EQ(Clock.GetSeconds(), FPlatformTime::Seconds());
    }
    EXPECT_EQ(FPlatformTime::Seconds(), 1234.5);
}

TEST(GameClockTest, VirtualTimeIsExactAfterManyFrames)
{
    const struct
    {
        int32 FramesPerSecond;
        int64 Frames;
        double ExpectedSeconds;
    } Cases[] = {
        {60, 60, 1.0},
        {60, 6 * 3600 * 60, 21600.0},
        {7, 7 * 100, 100.0},
        {1000, 1000 * 3600, 3600.0},
    };
    // The comparison is exact, so time has to be worked out from the frame count. 1/60 has no
    // exact double, and adding it 1,296,000 times for the six-hour case would drift away from
    // 21600.
    for (const auto& Case : Cases)
    {
        FGameClock Clock(Case.FramesPerSecond, 1.0);
        for (int64 Frame = 0; Frame < Case.Frames; ++Frame)
        {
            Clock.StepVirtualFrame();
        }
        EXPECT_EQ(Clock.GetSeconds(), Case.ExpectedSeconds) << Case.FramesPerSecond << " fps";
    }
}

TEST(GameClockTest, RealTimeGoesOnFromTheVirtualTime)
{
    // Fifty steps at 10 frames a second reach 5.0, the least the clock may show after the switch.
    FGameClock Clock(10, 1000.0);
    for (int32 Frame = 0; Frame < 50; ++Frame)
    {
        Clock.StepVirtualFrame();
    }
    Clock.StartRealTime();
    EXPECT_FALSE(Clock.IsVirtual());
    const double First = Clock.GetSeconds();
    EXPECT_GE(First, 5.0);
    EXPECT_GE(Clock.GetSeconds(), First) << "game time never runs backwards";
    Clock.StartRealTime();
    EXPECT_GE(Clock.GetSeconds(), First) << "a second switch changes nothing";
}
