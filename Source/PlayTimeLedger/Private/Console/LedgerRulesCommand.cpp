/*
 * Prints the rules of one calendar year as JSON lines, closing with the caps. Run reads the year
 * and an optional user, takes the rule set from that user's schedule or resolves it from the INI
 * settings, and asks it for each date in turn. It changes nothing, so it asks neither the server
 * gate nor the PIN lock.
 */
#include "Console/LedgerRulesCommand.h"

#include "Console/LedgerCommandArguments.h"
#include "Console/LedgerConsoleAnswer.h"
#include "PlayTimeLedger.h"
#include "Record/LedgerRecord.h"
#include "Record/LedgerUserSchedule.h"
#include "Schedule/DayRules.h"
#include "Schedule/HolidayCalendar.h"
#include "Schedule/Weekday.h"

namespace
{
constexpr int32 MinYear = 1971;
// The day loop in Run ends by stepping to 1 January of the following year, so it reaches 9999 at
// most.
constexpr int32 MaxYear = 9998;

FString NumberOrNull(const TOptional<int32>& Value)
{
    return Value ? FString::Printf(TEXT("%d"), Value.GetValue()) : FString(TEXT("null"));
}

// [[start, end], ...] in minutes after the day's midnight; an end may pass 1440 (into the next day).
FString HoursJson(const FPlayTimeLedgerDayWindows& Windows)
{
    // Hours of 07:00-21:00 come out as [[420,1260]], and no ranges as [].
    FString Text(TEXT("["));
    for (int32 Index = 0; Index < Windows.NumRanges(); ++Index)
    {
        const FPlayTimeLedgerDayWindows::FRange& Range = Windows.GetRange(Index);
        Text += FString::Printf(TEXT("%s[%d,%d]"), Index ? TEXT(",") : TEXT(""), Range.StartMinute, Range.EndMinute);
    }
    return Text + TEXT("]");
}
} // namespace

void FLedgerRulesCommand::Run(FPlayTimeLedger& Ledger, const TCHAR* Arguments)
{
    static constexpr const TCHAR* Syntax = TEXT("RULES YEAR [N]");
    FLedgerCommandArguments Args(Syntax, Arguments);
    const int32 Year = Args.Number(TEXT("YEAR"), MinYear, MaxYear);
    // TakeEnd is asked before User, since N may be left out; a null id then stands for the INI's
    // rules and is no error.
    const FUniqueNetIdPtr UserId = Args.TakeEnd() ? FUniqueNetIdPtr() : Args.User();
    if (!Args.End())
    {
        return;
    }
    const FPlayTimeLedgerSettings& Config = Ledger.GetSettings();
    const FPlayTimeLedgerUser* Record = UserId ? Ledger.FindUser(*UserId) : nullptr;
    if (UserId && !Record)
    {
        LEDGER_ANSWER(Warning, TEXT("PlayTimeLedger %s: expected a user registered with the ledger, got [%s]"), Syntax,
                      *UserId->ToString());
        return;
    }
    // Stands for a user without settings of their own: only the default limit flag is filled in,
    // and the rest stays as constructed.
    FPlayTimeLedgerUserSettings Defaults;
    Defaults.bLimited = Config.bLimitedByDefault;
    const FDayRules Rules =
        Record ? FLedgerRecord::Of(*Record).GetSchedule().GetRules() : FDayRules::Resolve(Config, Defaults);
    // The year test ends the loop, so leap years need no count of days.
    for (FCalendarDay Day{Year, 1, 1}; Day.Year == Year; Day = Day.Next())
    {
        const FDayRule Rule = Rules.ForDay(Day);
        LEDGER_ANSWER(Display, TEXT("{\"day\":\"%s\",\"rule\":\"%s\",\"holiday\":%s,\"budget\":%s,\"hours\":%s}"),
                      *Day.ToString(), DayRuleSourceName(Rule.Source),
                      IsHoliday(Config.Holidays, Day) ? TEXT("true") : TEXT("false"), *NumberOrNull(Rule.BudgetMinutes),
                      *HoursJson(Rule.Windows));
    }
    LEDGER_ANSWER(Display, TEXT("{\"year\":%d,\"weekly\":%s,\"monthly\":%s,\"weekStartsOn\":\"%s\"}"), Year,
                  *NumberOrNull(Record ? Record->GetWeeklyMinutes() : Config.WeeklyMinutes),
                  *NumberOrNull(Record ? Record->GetMonthlyMinutes() : Config.MonthlyMinutes),
                  DayOfWeekName(Config.WeekStartsOn));
}
