#include "Schedule/BudgetPeriods.h"

#include "Schedule/CivilDate.h"
#include "Strings/String.h"

#include <gtest/gtest.h>

namespace
{
int64 Day(int32 Year, int32 Month, int32 DayOfMonth)
{
    return DayNumberFromDate({Year, Month, DayOfMonth});
}
} // namespace

TEST(BudgetPeriodsTest, WeeksStartOnTheChosenWeekdayAndMonthsOnTheirFirst)
{
    const struct
    {
        int64 Today;
        EWeekday WeekStartsOn;
        int64 WeekStart;
        int64 MonthStart;
    } Cases[] = {
        // 2026-12-28 is a Monday, 2027-01-03 a Sunday.
        {Day(2026, 12, 28), EWeekday::Monday, Day(2026, 12, 28), Day(2026, 12, 1)},
        {Day(2027, 1, 3), EWeekday::Monday, Day(2026, 12, 28), Day(2027, 1, 1)},
        {Day(2027, 1, 4), EWeekday::Monday, Day(2027, 1, 4), Day(2027, 1, 1)},
        {Day(2027, 1, 2), EWeekday::Sunday, Day(2026, 12, 27), Day(2027, 1, 1)},
        {Day(2027, 1, 3), EWeekday::Sunday, Day(2027, 1, 3), Day(2027, 1, 1)},
        {Day(2026, 2, 28), EWeekday::Saturday, Day(2026, 2, 28), Day(2026, 2, 1)},
        {Day(2026, 3, 1), EWeekday::Monday, Day(2026, 2, 23), Day(2026, 3, 1)},
        {Day(2028, 2, 29), EWeekday::Monday, Day(2028, 2, 28), Day(2028, 2, 1)},
        {Day(1969, 12, 31), EWeekday::Thursday, Day(1969, 12, 25), Day(1969, 12, 1)},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "day " << Case.Today << " week from "
                                        << FString(WeekdayName(Case.WeekStartsOn)).ToUtf8().Get());
        EXPECT_EQ(FirstDayOfWeek(Case.Today, Case.WeekStartsOn), Case.WeekStart);
        EXPECT_EQ(FirstDayOfMonth(Case.Today), Case.MonthStart);
    }
}

TEST(BudgetPeriodsTest, TheLeastLeftBindsTheShorterPeriodOnATieAndOverspendingLeavesZero)
{
    using enum EBudgetPeriod;
    const TOptional<int32> None{};
    const struct
    {
        TOptional<int32> Today, Week, Month;
        FMinutesLeft Expected;
    } Cases[] = {
        {None, None, None, {None, Today}}, {50, None, None, {50, Today}}, {None, 20, None, {20, Week}},
        {50, 20, 90, {20, Week}},          {50, 70, 30, {30, Month}},     {20, 20, 20, {20, Today}},
        {40, 20, 20, {20, Week}},          {-5, 10, None, {0, Today}},    {30, -10, -40, {0, Week}},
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
