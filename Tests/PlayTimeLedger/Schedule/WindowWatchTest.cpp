/*
 * Checks the watch that follows a week of play hours against the UTC wall clock. Update turns the
 * moment into local time, and the state, the next change, the warning time and the exit request
 * are then read from the watch. It keeps its result between updates, so the tests move the clock
 * forwards and backwards, swap the week, and call Invalidate to see when it looks again. Further
 * cases cover fixed offsets, summer time and clock values outside any calendar.
 */
#include "Schedule/WindowWatch.h"

#include "PlayTimeLedgerWindowPlan.h"
#include "ScheduleTestSupport.h"
#include "Support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
FWeekWindows EveryDay(const TCHAR* Text)
{
    FPlayTimeLedgerWindowPlan Plan;
    // The hours go in as the user's plan over an empty default plan, so all seven days get the
    // same windows.
    Plan.Set(WindowsOf(Text), {});
    return FWeekWindows::Resolve(Plan, FPlayTimeLedgerWindowPlan());
}

// UTC seconds of a UTC calendar moment: local seconds under a zero offset.
double UtcAt(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute)
{
    return static_cast<double>(LocalAt(Year, Month, Day, Hour, Minute));
}
} // namespace

// Each case runs under two fixed offsets: the same local hours fall on different UTC moments.
class WindowWatchOffsetTest : public testing::TestWithParam<int32>
{
protected:
    // UTC seconds at which local clocks of the test's zone show the moment.
    double At(int32 Day, int32 Hour, int32 Minute) const
    {
        // The parameter is the zone's offset in minutes east of UTC. Local 21:00 is 20:00 UTC at
        // 60, and 02:00 UTC on the next day at -300.
        return UtcAt(2026, 12, Day, Hour, Minute) - GetParam() * 60.0;
    }

    const FTimeZone Zone = FTimeZone::FixedOffset(GetParam());
    const FWeekWindows Week = EveryDay(TEXT("07:00-21:00"));
    FWindowWatch Watch;
};

TEST_P(WindowWatchOffsetTest, WarnsBeforeTheCloseOnceAndAsksForTheExitOncePerClosedStretch)
{
    Watch.Update(At(30, 20, 0), Zone, Week);
    EXPECT_EQ(Watch.GetState().State, EWindowState::Open);
    EXPECT_EQ(Watch.GetNextChangeUtc(), TOptional<double>(At(30, 21, 0)));
    EXPECT_EQ(Watch.GetWarnAtUtc(10), TOptional<double>(At(30, 20, 50)));
    EXPECT_FALSE(Watch.GetWarnAtUtc(0).IsSet()) << "0 minutes means no warning";
    EXPECT_FALSE(Watch.TakeExitRequest()) << "open";

    Watch.Update(At(30, 20, 50), Zone, Week);
    // The mark belongs to the close at 21:00, so it still holds at 20:55 but not for the next
    // day's close.
    Watch.MarkWarned();
    Watch.Update(At(30, 20, 55), Zone, Week);
    EXPECT_FALSE(Watch.GetWarnAtUtc(10).IsSet()) << "warned once for this close";

    Watch.Update(At(30, 21, 0), Zone, Week);
    EXPECT_EQ(Watch.GetState().State, EWindowState::Closed);
    EXPECT_EQ(Watch.GetNextChangeUtc(), TOptional<double>(At(31, 7, 0)));
    // Taking the request uses it up; the update at 23:00 is in the same closed stretch and doesn't
    // raise it again.
    EXPECT_TRUE(Watch.TakeExitRequest());
    Watch.Update(At(30, 23, 0), Zone, Week);
    EXPECT_FALSE(Watch.TakeExitRequest()) << "once per closed stretch";

    Watch.Update(At(31, 7, 0), Zone, Week);
    EXPECT_EQ(Watch.GetState().State, EWindowState::Open);
    EXPECT_EQ(Watch.GetWarnAtUtc(10), TOptional<double>(At(31, 20, 50))) << "a new close, a new warning";
    // No update ran at 21:00 itself. The new closed stretch must be noticed by the first update
    // that falls inside it.
    Watch.Update(At(31, 21, 30), Zone, Week);
    EXPECT_TRUE(Watch.TakeExitRequest()) << "the next closed stretch asks again";
}

TEST_P(WindowWatchOffsetTest, TheClockSetBackAndChangedWindowsAreLookedAtAgain)
{
    Watch.Update(At(30, 22, 0), Zone, Week);
    EXPECT_EQ(Watch.GetState().State, EWindowState::Closed);
    // The next change known so far is 07:00 on the 31st, still ahead of this moment. Only noticing
    // that time ran backwards brings the watch to Open again.
    Watch.Update(At(30, 20, 30), Zone, Week);
    EXPECT_EQ(Watch.GetState().State, EWindowState::Open);
    EXPECT_EQ(Watch.GetNextChangeUtc(), TOptional<double>(At(30, 21, 0)));

    const FWeekWindows Any;
    // The clock is still before the known change at 21:00, so the watch keeps its result and the
    // new week goes unseen.
    Watch.Update(At(30, 20, 31), Zone, Any);
    EXPECT_EQ(Watch.GetState().State, EWindowState::Open) << "nothing changed before Invalidate";
    // Needed after the windows change; the next Update then evaluates again even at the same
    // moment.
    Watch.Invalidate();
    Watch.Update(At(30, 20, 31), Zone, Any);
    EXPECT_EQ(Watch.GetState(), (FWindowState{EWindowState::Any, {}}));
    EXPECT_FALSE(Watch.GetNextChangeUtc().IsSet());
    EXPECT_FALSE(Watch.GetWarnAtUtc(10).IsSet());
}

INSTANTIATE_TEST_SUITE_P(Offsets, WindowWatchOffsetTest, testing::Values(60, -300));

TEST(WindowWatchTest, AWallClockBeyondAnyCalendarReadsAs1970)
{
    const FWeekWindows Week = EveryDay(TEXT("07:00-21:00"));
    // None of these can be converted to a whole number of seconds, so they must be caught before
    // any calendar arithmetic.
    for (const double Utc : {std::nan(""), 1e300, -1e300, std::numeric_limits<double>::infinity()})
    {
        FWindowWatch Watch;
        Watch.Update(Utc, FTimeZone::FixedOffset(0), Week);
        EXPECT_EQ(Watch.GetState().State, EWindowState::Closed) << Utc;
        // Local second 0 is midnight on 1970-01-01, which lies outside 07:00-21:00 and explains
        // the Closed state above.
        EXPECT_EQ(Watch.GetEvaluatedLocal(), 0) << Utc;
    }
}

TEST(WindowWatchTest, ChangesAcrossSummerTimeFollowTheLocalClocksOfTheMachineZone)
{
    // Must come before FTimeZone::Local(), which reads the machine zone. The rule gives UTC+1 in
    // winter and UTC+2 between the last Sundays of March and October.
    const FScopedTimeZone Berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    const FTimeZone Zone = FTimeZone::Local();
    const FWeekWindows Week = EveryDay(TEXT("07:00-21:00"));
    const struct
    {
        const char* Name;
        double Now;
        EWindowState State;
        // UTC seconds, using the offset in force at the change and not the one at Now. Going into
        // spring, 07:00 is 05:00 UTC although the evening before was at UTC+1; going into autumn
        // it is 06:00 UTC.
        double NextChange;
    } Cases[] = {
        // Clocks go from 02:00 CET to 03:00 CEST on 2026-03-29 and back on 2026-10-25.
        {"the evening before spring", UtcAt(2026, 3, 28, 19, 30), EWindowState::Open, UtcAt(2026, 3, 28, 20, 0)},
        {"the night into spring", UtcAt(2026, 3, 28, 20, 0), EWindowState::Closed, UtcAt(2026, 3, 29, 5, 0)},
        {"the night into autumn", UtcAt(2026, 10, 24, 19, 0), EWindowState::Closed, UtcAt(2026, 10, 25, 6, 0)},
        {"the first autumn evening", UtcAt(2026, 10, 25, 19, 0), EWindowState::Open, UtcAt(2026, 10, 25, 20, 0)},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FWindowWatch Watch;
        Watch.Update(Case.Now, Zone, Week);
        EXPECT_EQ(Watch.GetState().State, Case.State);
        EXPECT_EQ(Watch.GetNextChangeUtc(), TOptional<double>(Case.NextChange));
    }
    // 02:30 does not exist on the spring day; it reads as half an hour past the change.
    EXPECT_EQ(LocalSecondsToUtc(Zone, LocalAt(2026, 3, 29, 2, 30)), UtcAt(2026, 3, 29, 1, 30));
}
