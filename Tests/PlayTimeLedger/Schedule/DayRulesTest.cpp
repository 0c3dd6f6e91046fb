// The precedence of the rules by date (date, holiday, weekday, default), field by field, with the
// user's own value over the INI's at each level; and the play window that follows a one-off day.
#include "Schedule/DayRules.h"

#include "ScheduleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// 2027-01-06 is a Wednesday, a holiday below; 2027-01-08 a Friday.
constexpr FCalendarDay Wed{2027, 1, 6};
// IniRules gives Thursday no keys of its own, so it shows the every-day values.
constexpr FCalendarDay Thu{2027, 1, 7};
constexpr FCalendarDay Fri{2027, 1, 8};
// The same weekday as Wed one week later, to show that a rule set by date doesn't repeat weekly.
constexpr FCalendarDay NextWed{2027, 1, 13};

FPlayTimeLedgerDayRule RuleOf(const TCHAR* Text)
{
    // A text that can't be read fails the test but doesn't stop it: the rule is still returned, so
    // callers must pass valid texts.
    FPlayTimeLedgerDayRule Rule;
    FString Error;
    EXPECT_TRUE(FPlayTimeLedgerDates::ParseRule(FString(Text), Rule, Error)) << Error.ToUtf8().Get();
    return Rule;
}

// DailyMinutes 60, AllowedHours 07:00-21:00, Friday 90 minutes and 07:00-22:00, holidays on
// Wednesday the 6th with HolidayMinutes 180 and HolidayAllowedHours 09:00-20:00.
FPlayTimeLedgerSettings IniRules()
{
    FPlayTimeLedgerSettings Config;
    Config.DailyMinutes = 60;
    Config.WeekdayMinutes[static_cast<int32>(EDayOfWeek::Friday)] = 90;
    // The empty second argument stands for every day of the week; the next call replaces Friday
    // alone.
    Config.AllowedHours.Set(WindowsOf(TEXT("07:00-21:00")), {});
    Config.AllowedHours.Set(WindowsOf(TEXT("07:00-22:00")), EDayOfWeek::Friday);
    Config.Holidays.Add(Wed);
    Config.HolidayMinutes = 180;
    Config.HolidayAllowedHours = WindowsOf(TEXT("09:00-20:00"));
    return Config;
}
} // namespace

TEST(DayRulesTest, DateOverHolidayOverWeekdayOverDefaultFieldByField)
{
    const struct
    {
        const char* Name;
        FCalendarDay Day;
        const TCHAR* IniDate;  // for Day in [PlayTimeLedger.Dates], or null
        const TCHAR* UserDate; // the user's own for Day, or null
        // The user's weekly budget, not bound to a date. It beats the INI's weekday budget but
        // loses to a holiday's or a date's.
        TOptional<int32> UserBudget;
        // When false, Wed stays in the holiday list but has nothing to apply, so the weekly rules
        // fill both fields and the source isn't Holiday.
        bool bHolidayRule; // HolidayMinutes and HolidayAllowedHours set
        TOptional<int32> Budget;
        const TCHAR* Hours;
        // The highest level that supplied at least one field. "Budget 20" on the holiday gives
        // Date although the hours still come from the holiday, and a user budget of 30 on Friday
        // still gives Weekday because Friday's hours apply.
        EDayRuleSource Source;
    } Cases[] = {
        {"a plain day: every day's rules",
         Thu,
         nullptr,
         nullptr,
         {},
         true,
         60,
         TEXT("07:00-21:00"),
         EDayRuleSource::Default},
        {"a weekday's own keys", Fri, nullptr, nullptr, {}, true, 90, TEXT("07:00-22:00"), EDayRuleSource::Weekday},
        {"the user's own budget over the weekday's, the weekday's hours stay", Fri, nullptr, nullptr, 30, true, 30,
         TEXT("07:00-22:00"), EDayRuleSource::Weekday},
        {"a holiday over the weekday",
         Wed,
         nullptr,
         nullptr,
         {},
         true,
         180,
         TEXT("09:00-20:00"),
         EDayRuleSource::Holiday},
        {"a holiday over the user's own weekly budget", Wed, nullptr, nullptr, 30, true, 180, TEXT("09:00-20:00"),
         EDayRuleSource::Holiday},
        {"a holiday without a holiday rule is a plain day",
         Wed,
         nullptr,
         nullptr,
         {},
         false,
         60,
         TEXT("07:00-21:00"),
         EDayRuleSource::Default},
        {"a date over the holiday",
         Wed,
         TEXT("Budget 120, Hours 07:00-23:00"),
         nullptr,
         {},
         true,
         120,
         TEXT("07:00-23:00"),
         EDayRuleSource::Date},
        {"a date's budget alone keeps the holiday's hours",
         Wed,
         TEXT("Budget 20"),
         nullptr,
         {},
         true,
         20,
         TEXT("09:00-20:00"),
         EDayRuleSource::Date},
        {"a date's hours alone keep the weekday's budget",
         Fri,
         TEXT("Hours 10:00-12:00"),
         nullptr,
         {},
         true,
         90,
         TEXT("10:00-12:00"),
         EDayRuleSource::Date},
        {"no play", Thu, TEXT("No play"), nullptr, {}, true, 0, TEXT("none"), EDayRuleSource::Date},
        {"the user's date field over the INI's, the INI's other field stays",
         Thu,
         TEXT("Budget 120, Hours 08:00-09:00"),
         TEXT("Budget 45"),
         {},
         true,
         45,
         TEXT("08:00-09:00"),
         EDayRuleSource::Date},
        {"the user's date alone", Thu, nullptr, TEXT("none"), {}, true, 0, TEXT("none"), EDayRuleSource::Date},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Built anew for each case, since the lines below change it and a removed holiday rule
        // must not carry over to the next case.
        FPlayTimeLedgerSettings Config = IniRules();
        if (!Case.bHolidayRule)
        {
            // Both fields must go: either one left set would still apply to the holiday.
            Config.HolidayMinutes.Reset();
            Config.HolidayAllowedHours.Reset();
        }
        FPlayTimeLedgerUserSettings User;
        User.BudgetMinutes = Case.UserBudget;
        if (Case.IniDate)
        {
            Config.Dates.Set(Case.Day, RuleOf(Case.IniDate));
        }
        if (Case.UserDate)
        {
            User.Dates.Set(Case.Day, RuleOf(Case.UserDate));
        }
        // INI and user settings are merged first, then one day is asked for. Thursday with "Budget
        // 120, Hours 08:00-09:00" in the INI and "Budget 45" from the user comes out as 45 minutes
        // and 08:00-09:00.
        const FDayRule Rule = FDayRules::Resolve(Config, User).ForDay(Case.Day);
        EXPECT_EQ(Rule.BudgetMinutes, Case.Budget);
        EXPECT_EQ(Rule.Windows.ToString(), FString(Case.Hours));
        // Comparing the names makes a failure print the source in words.
        EXPECT_EQ(FString(DayRuleSourceName(Rule.Source)), FString(DayRuleSourceName(Case.Source)));
    }
}

TEST(DayRulesTest, AOneOffDaysHoursHoldForThatDateOnlyNotTheSameWeekdayAfter)
{
    FPlayTimeLedgerSettings Config = IniRules();
    // With no holiday left, the user's entry is the only thing that sets Wednesday the 6th apart
    // from the every-day 07:00-21:00.
    Config.Holidays.Empty();
    FPlayTimeLedgerUserSettings User;
    User.Dates.Set(Wed, RuleOf(TEXT("Hours 07:00-00:30")));
    const FDayRules Rules = FDayRules::Resolve(Config, User);
    using enum EWindowState;
    // The every-day hours would have closed at 21:00. The one-off window belongs to the 6th but
    // runs on to 00:30 on the 7th.
    EXPECT_EQ(Rules.Evaluate(LocalAt(2027, 1, 6, 21, 30)), (FWindowState{Open, LocalAt(2027, 1, 7, 0, 30)}));
    // The end minute is already closed, and the next opening comes from Thursday's ordinary hours.
    EXPECT_EQ(Rules.Evaluate(LocalAt(2027, 1, 7, 0, 30)), (FWindowState{Closed, LocalAt(2027, 1, 7, 7, 0)}));
    // One week later, 21:30 is past the usual 21:00 close, so the late window hasn't carried over
    // to the 13th.
    EXPECT_EQ(Rules.Evaluate(LocalAt(2027, 1, 13, 21, 30)), (FWindowState{Closed, LocalAt(2027, 1, 14, 7, 0)}));
    EXPECT_EQ(Rules.ForDay(NextWed).Source, EDayRuleSource::Default);
    // A closed date in a week open at every hour is closed, not "any" (the open week after it once hid it).
    const FPlayTimeLedgerSettings AnyHour{};
    FPlayTimeLedgerUserSettings OneDayOff;
    OneDayOff.Dates.Set(Thu, FPlayTimeLedgerDayRule::NoPlay());
    // No hours are restricted apart from that Thursday, so the closed stretch ends at the midnight
    // that starts the 8th.
    EXPECT_EQ(FDayRules::Resolve(AnyHour, OneDayOff).Evaluate(LocalAt(2027, 1, 7, 12, 0)),
              (FWindowState{Closed, LocalAt(2027, 1, 8, 0, 0)}));
    // A closed date a week ahead is seen from the day before the week's horizon ends.
    User.Dates.Set(NextWed, FPlayTimeLedgerDayRule::NoPlay());
    // At 21:30 on the 12th the next opening would normally be 07:00 on the 13th. That day has no
    // play, so the search must go on to 07:00 on the 14th.
    EXPECT_EQ(FDayRules::Resolve(Config, User).Evaluate(LocalAt(2027, 1, 12, 21, 30)),
              (FWindowState{Closed, LocalAt(2027, 1, 14, 7, 0)}));
}
