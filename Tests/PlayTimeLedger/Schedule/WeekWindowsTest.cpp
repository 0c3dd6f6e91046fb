/*
 * Checks the weekly view of play hours: whether a local moment is open, and when that next
 * changes. Windows are set per weekday, but Evaluate must treat the week as one continuous line,
 * because a window may run past midnight, join the next day's window or reach into the following
 * week. The last test covers the step before that, where a user's plan and a default plan are
 * resolved into the seven days that Evaluate works on.
 */
#include "Schedule/WeekWindows.h"

#include "ScheduleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// 2026-12-28 is a Monday, so day N of that week is 2026-12-(28+N) and the week after runs into January.
int64 WeekAt(int32 DayOfWeek, int32 Hour, int32 Minute, int32 Second = 0)
{
    // DayOfWeek may go past 6: NextFri is 11 days after Monday the 28th, which is 2027-01-08.
    return LocalAt(2026, 12, 28, Hour, Minute, Second) + DayOfWeek * SecondsPerDay;
}

// Every day set to EveryDay, then the weekdays listed in Overrides ("Friday=20:00-01:00").
FWeekWindows WeekOf(const TCHAR* EveryDay, std::initializer_list<std::pair<EDayOfWeek, const TCHAR*>> Overrides = {})
{
    FWeekWindows Week;
    for (int32 Index = 0; Index < NumDaysOfWeek; ++Index)
    {
        Week.SetDay(static_cast<EDayOfWeek>(Index), WindowsOf(EveryDay));
    }
    // Must come after the loop that sets every day, which would otherwise overwrite the listed
    // weekdays.
    for (const auto& [Day, Text] : Overrides)
    {
        Week.SetDay(Day, WindowsOf(Text));
    }
    return Week;
}

// Days counted from Monday 2026-12-28; values from 7 up lie in the following week.
constexpr int32 Mon = 0, Tue = 1, Fri = 4, Sat = 5, Sun = 6, NextMon = 7, NextFri = 11;
} // namespace

TEST(WeekWindowsTest, OpenOrClosedAndTheNextChangeAtEachEdge)
{
    using enum EWindowState;
    const FWeekWindows SchoolDays = WeekOf(TEXT("07:00-21:00"));
    // Saturday has two open stretches here: until 01:00 on Friday's window, then 10:00-12:00 on
    // its own.
    const FWeekWindows FridayLate =
        WeekOf(TEXT("none"), {{EDayOfWeek::Friday, TEXT("20:00-01:00")}, {EDayOfWeek::Saturday, TEXT("10:00-12:00")}});
    const FWeekWindows SplitDay = WeekOf(TEXT("07:00-12:00,14:00-21:00"));
    const FWeekWindows NoSunday = WeekOf(TEXT("any"), {{EDayOfWeek::Sunday, TEXT("none")}});
    // Two joins across midnight. Friday's window overlaps Saturday's from 00:30 to 01:00, so the
    // stretch lasts until 10:00 on Saturday. Monday's ends at 24:00 just where Tuesday's starts,
    // so that one lasts until 02:00.
    const FWeekWindows Joined = WeekOf(TEXT("none"), {{EDayOfWeek::Friday, TEXT("20:00-01:00")},
                                                      {EDayOfWeek::Saturday, TEXT("00:30-10:00")},
                                                      {EDayOfWeek::Monday, TEXT("20:00-24:00")},
                                                      {EDayOfWeek::Tuesday, TEXT("00:00-02:00")}});
    const struct
    {
        const char* Name;
        // A reference, so the weeks above must be named locals that outlive the table.
        const FWeekWindows& Week;
        int64 Now;
        EWindowState State;
        // Local seconds of the first moment with the other state. Range ends that don't close
        // anything are passed over: from Monday 00:00 with only Sunday closed, it is Sunday 00:00,
        // six midnights on.
        TOptional<int64> NextChange;
    } Cases[] = {
        {"a second before opening", SchoolDays, WeekAt(Tue, 6, 59, 59), Closed, WeekAt(Tue, 7, 0)},
        {"at opening", SchoolDays, WeekAt(Tue, 7, 0), Open, WeekAt(Tue, 21, 0)},
        {"a second before closing", SchoolDays, WeekAt(Tue, 20, 59, 59), Open, WeekAt(Tue, 21, 0)},
        {"at closing", SchoolDays, WeekAt(Tue, 21, 0), Closed, WeekAt(Tue + 1, 7, 0)},
        {"after midnight", SchoolDays, WeekAt(Tue + 1, 0, 30), Closed, WeekAt(Tue + 1, 7, 0)},
        {"between two ranges", SplitDay, WeekAt(Mon, 12, 0), Closed, WeekAt(Mon, 14, 0)},
        {"in the second range", SplitDay, WeekAt(Mon, 14, 0), Open, WeekAt(Mon, 21, 0)},
        {"Friday before its late window", FridayLate, WeekAt(Fri, 19, 0), Closed, WeekAt(Fri, 20, 0)},
        {"Friday late", FridayLate, WeekAt(Fri, 23, 0), Open, WeekAt(Sat, 1, 0)},
        {"Saturday past midnight, on Friday's window", FridayLate, WeekAt(Sat, 0, 30), Open, WeekAt(Sat, 1, 0)},
        {"Saturday after Friday's window", FridayLate, WeekAt(Sat, 1, 0), Closed, WeekAt(Sat, 10, 0)},
        {"Saturday after its own window", FridayLate, WeekAt(Sat, 12, 0), Closed, WeekAt(NextFri, 20, 0)},
        {"Thursday, days before Friday", FridayLate, WeekAt(Fri - 1, 23, 59), Closed, WeekAt(Fri, 20, 0)},
        {"the day before a closed day", NoSunday, WeekAt(Sat, 23, 0), Open, WeekAt(Sun, 0, 0)},
        {"on a closed day", NoSunday, WeekAt(Sun, 10, 0), Closed, WeekAt(NextMon, 0, 0)},
        {"six open days ahead", NoSunday, WeekAt(Mon, 0, 0), Open, WeekAt(Sun, 0, 0)},
        {"across midnight into the next day's window", Joined, WeekAt(Fri, 21, 0), Open, WeekAt(Sat, 10, 0)},
        {"a window ending at 24:00 into one from 00:00", Joined, WeekAt(Mon, 23, 0), Open, WeekAt(Tue, 2, 0)},
        {"before 1970", SchoolDays, LocalAt(1969, 12, 31, 21, 30), Closed, LocalAt(1970, 1, 1, 7, 0)},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const FWindowState State = Case.Week.Evaluate(Case.Now);
        EXPECT_EQ(State.State, Case.State);
        // Starts are open and ends are closed: Tuesday at 07:00 is already open until 21:00, and
        // at 21:00 already closed until Wednesday 07:00.
        EXPECT_EQ(State.NextChange, Case.NextChange);
        EXPECT_EQ(State.IsPlayAllowed(), Case.State == Open);
    }
}

TEST(WeekWindowsTest, AWeekWithoutAClosedMomentIsAnyAndOneWithoutAnOpenMomentNeverOpens)
{
    // A week with no day set has no limits. Its state is Any rather than Open, with no next change
    // because no close ever comes.
    const FWindowState Unrestricted = FWeekWindows().Evaluate(WeekAt(Fri, 12, 0));
    EXPECT_EQ(Unrestricted, (FWindowState{EWindowState::Any, {}}));
    EXPECT_TRUE(Unrestricted.IsPlayAllowed());
    // Covered hour after hour, though by ranges that each cross midnight.
    const FWindowState Covered = WeekOf(TEXT("12:00-13:00,13:00-12:00")).Evaluate(WeekAt(Fri, 12, 30));
    EXPECT_EQ(Covered, (FWindowState{EWindowState::Any, {}}));
    // Closed without a next change means there is no opening to wait for.
    EXPECT_EQ(WeekOf(TEXT("none")).Evaluate(WeekAt(Fri, 12, 0)), (FWindowState{EWindowState::Closed, {}}));
}

TEST(WindowPlanTest, UserWeekdayThenUserEveryDayThenDefaultsWeekdayThenDefaultsEveryDayThenAnyHour)
{
    FPlayTimeLedgerWindowPlan Defaults;
    Defaults.Set(WindowsOf(TEXT("07:00-21:00")), {});
    Defaults.Set(WindowsOf(TEXT("09:00-22:00")), EDayOfWeek::Saturday);
    FPlayTimeLedgerWindowPlan User;
    // Only Monday is the user's own, so the other days fall through to the defaults.
    User.Set(WindowsOf(TEXT("none")), EDayOfWeek::Monday);

    FWeekWindows Week = FWeekWindows::Resolve(User, Defaults);
    EXPECT_EQ(Week.GetDay(EDayOfWeek::Monday).ToString(), FString(TEXT("none")));
    EXPECT_EQ(Week.GetDay(EDayOfWeek::Tuesday).ToString(), FString(TEXT("07:00-21:00")));
    EXPECT_EQ(Week.GetDay(EDayOfWeek::Saturday).ToString(), FString(TEXT("09:00-22:00")));

    // The user's every-day hours now outrank even the defaults' own Saturday, which changes from
    // 09:00-22:00 to 08:00-20:00.
    User.Set(WindowsOf(TEXT("08:00-20:00")), {});
    // Set after the every-day call, which would have dropped it.
    User.Set(WindowsOf(TEXT("10:00-11:00")), EDayOfWeek::Sunday);
    Week = FWeekWindows::Resolve(User, Defaults);
    EXPECT_EQ(Week.GetDay(EDayOfWeek::Monday).ToString(), FString(TEXT("08:00-20:00")))
        << "setting every day drops the weekdays set before";
    EXPECT_EQ(Week.GetDay(EDayOfWeek::Saturday).ToString(), FString(TEXT("08:00-20:00")));
    EXPECT_EQ(Week.GetDay(EDayOfWeek::Sunday).ToString(), FString(TEXT("10:00-11:00")));

    // With nothing set at either level, each day is open at any hour.
    Week = FWeekWindows::Resolve(FPlayTimeLedgerWindowPlan(), FPlayTimeLedgerWindowPlan());
    EXPECT_EQ(Week.GetDay(EDayOfWeek::Wednesday).ToString(), FString(TEXT("any")));
}
