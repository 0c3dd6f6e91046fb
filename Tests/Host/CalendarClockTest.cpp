/*
 * Checks that a calendar clock given a start time makes FWallClock advance in step with the game
 * clock, and that the earlier time source returns once the calendar is gone. That source is shared
 * by the whole process, so the inner blocks matter: they end one calendar before the next check.
 */
#include "CalendarClock.h"
#include "FrameLoop.h"
#include "GameClock.h"
#include "Time/WallClock.h"

#include <gtest/gtest.h>

namespace
{
double FixedUtc()
{
    return 42.0;
}

constexpr double StartUtc = 1798740000.0; // 2026-12-31T18:00:00Z
} // namespace

TEST(CalendarClockTest, TheCalendarAdvancesWithEveryFrameOfTheGameClock)
{
    FGameClock Clock(60, 1.0);
    FCalendarClock Calendar{TOptional<double>(StartUtc)};
    FFrameLoop Frames(Clock);
    ASSERT_TRUE(Calendar.FollowsGameTime());
    EXPECT_EQ(FWallClock::UtcSeconds(), StartUtc);
    Frames.StepVirtualFrame();
    EXPECT_EQ(FWallClock::UtcSeconds(), StartUtc + 1.0 / 60.0) << "one frame on both clocks";
    // Ten hours, across midnight and the 04:00 day start: still exactly in step.
    Frames.RunFor(10 * 3600.0 - 1.0 / 60.0);
    // The first frame took 1/60 s and the run the rest, 36000 s in all. The comparisons are exact,
    // so any drift between the clocks fails.
    EXPECT_EQ(Clock.GetSeconds(), 36000.0);
    EXPECT_EQ(FWallClock::UtcSeconds(), StartUtc + 36000.0);
    EXPECT_EQ(Calendar.GetUtcSeconds(), FWallClock::UtcSeconds());
}

TEST(CalendarClockTest, PutsThePreviousWallClockBackAndWithoutAStartLeavesItAlone)
{
    const FWallClock::FUtcSecondsSource Original = FWallClock::SetUtcSecondsSource(&FixedUtc);
    {
        FGameClock Clock(60, 1.0);
        FCalendarClock Calendar{TOptional<double>(StartUtc)};
        EXPECT_EQ(FWallClock::UtcSeconds(), StartUtc);
    }
    // The calendar has been destroyed, so 42 shows that FixedUtc is the source again.
    EXPECT_EQ(FWallClock::UtcSeconds(), 42.0);
    {
        FGameClock Clock(60, 1.0);
        FCalendarClock Calendar{TOptional<double>()};
        EXPECT_FALSE(Calendar.FollowsGameTime());
        Clock.StepVirtualFrame();
        EXPECT_EQ(Calendar.GetUtcSeconds(), 42.0) << "a real-time run keeps the wall clock it found";
    }
    FWallClock::SetUtcSecondsSource(Original);
}
