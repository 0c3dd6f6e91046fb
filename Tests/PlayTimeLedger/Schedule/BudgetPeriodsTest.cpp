/*
 * Checks the date and cap arithmetic behind the budget periods by calling it directly on values,
 * with no ledger, clock or store. One table finds the first day of the week and of the month for a
 * date; the other picks which of the day's, week's and month's remaining minutes binds. Each row
 * holds its inputs and the expected answer.
 */
#include "Schedule/BudgetPeriods.h"

#include "Platform/Core/Strings/StringPrinters.h"

#include "Strings/String.h"

#include <gtest/gtest.h>

namespace
{
FCalendarDay Day(int32 Year, int32 Month, int32 DayOfMonth)
{
    return FCalendarDay{Year, Month, DayOfMonth};
}
} // namespace

TEST(BudgetPeriodsTest, WeeksStartOnTheChosenWeekdayAndMonthsOnTheirFirst)
{
    // The week's start is found by going back to the chosen weekday, across months and years: from
    // Sunday 2027-01-03 six days back to Monday 2026-12-28, while the month starts on 2027-01-01.
    // The 1969 row covers dates before the epoch.
    const struct
    {
        FCalendarDay Today;
        EDayOfWeek WeekStartsOn;
        FCalendarDay WeekStart;
        FCalendarDay MonthStart;
    } Cases[] = {
        // 2026-12-28 is a Monday, 2027-01-03 a Sunday.
        {Day(2026, 12, 28), EDayOfWeek::Monday, Day(2026, 12, 28), Day(2026, 12, 1)},
        {Day(2027, 1, 3), EDayOfWeek::Monday, Day(2026, 12, 28), Day(2027, 1, 1)},
        {Day(2027, 1, 4), EDayOfWeek::Monday, Day(2027, 1, 4), Day(2027, 1, 1)},
        {Day(2027, 1, 2), EDayOfWeek::Sunday, Day(2026, 12, 27), Day(2027, 1, 1)},
        {Day(2027, 1, 3), EDayOfWeek::Sunday, Day(2027, 1, 3), Day(2027, 1, 1)},
        {Day(2026, 2, 28), EDayOfWeek::Saturday, Day(2026, 2, 28), Day(2026, 2, 1)},
        {Day(2026, 3, 1), EDayOfWeek::Monday, Day(2026, 2, 23), Day(2026, 3, 1)},
        {Day(2028, 2, 29), EDayOfWeek::Monday, Day(2028, 2, 28), Day(2028, 2, 1)},
        {Day(1969, 12, 31), EDayOfWeek::Thursday, Day(1969, 12, 25), Day(1969, 12, 1)},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Today.ToString().ToUtf8().Get());
        // Compared as text, so a failure shows readable dates.
        EXPECT_EQ(FirstDayOfWeek(Case.Today, Case.WeekStartsOn).ToString(), Case.WeekStart.ToString());
        EXPECT_EQ(FirstDayOfMonth(Case.Today).ToString(), Case.MonthStart.ToString());
    }
}

TEST(BudgetPeriodsTest, TheLeastLeftBindsTheShorterPeriodOnATieTheLongerOnceBothAreSpentAndOverspendingLeavesZero)
{
    using enum EBudgetPeriod;
    const TOptional<int32> None{};
    // An unset value is a period without a cap. 20, 20, 20 binds Today, but 0, 0, 5 binds Week,
    // because waiting for the next day would not help. Overspent periods give 0, never a negative
    // number.
    const struct
    {
        TOptional<int32> Today, Week, Month;
        FMinutesLeft Expected;
    } Cases[] = {
        {None, None, None, {None, Today}}, {50, None, None, {50, Today}},
        {None, 20, None, {20, Week}},      {50, 20, 90, {20, Week}},
        {50, 70, 30, {30, Month}},         {20, 20, 20, {20, Today}},
        {40, 20, 20, {20, Week}},          {-5, 10, None, {0, Today}},
        {30, -10, -40, {0, Month}},        {0, 0, 5, {0, Week}},
        {None, None, 0, {0, Month}},
    };
    for (const auto& Case : Cases)
    {
        const FMinutesLeft Left = LeastMinutesLeft(Case.Today, Case.Week, Case.Month);
        EXPECT_EQ(Left.Minutes, Case.Expected.Minutes);
        EXPECT_EQ(Left.Binding, Case.Expected.Binding) << FString(BudgetPeriodName(Left.Binding)).ToUtf8().Get();
    }
    EXPECT_EQ(FCString::Strcmp(BudgetPeriodName(Week), TEXT("week")), 0);
}
