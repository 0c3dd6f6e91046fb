/*
 * Formats one user's state as a single line, reading the record and its schedule without changing
 * either. Values that are not set appear as the word "none".
 */
#include "Console/LedgerStatusLine.h"

#include "Record/LedgerRecord.h"
#include "Record/LedgerUserSchedule.h"

namespace
{
FString NumberOrNone(const TOptional<int32>& Value)
{
    return Value.IsSet() ? FString::Printf(TEXT("%d"), Value.GetValue()) : FString(TEXT("none"));
}

// "70 (today)", "20 (week)", or "none": what the budget and the caps leave; the window has its own word.
FString LeftText(const FPlayTimeLedgerMinutesLeft& Left)
{
    return Left.Minutes.IsSet() ? FString::Printf(TEXT("%d (%s)"), Left.Minutes.GetValue(),
                                                  FPlayTimeLedgerNotice::LimitName(Left.Binding))
                                : FString(TEXT("none"));
}

const TCHAR* ActivityWord(const FPlayTimeLedgerUser& Record)
{
    // Paused is tested first, so a record that is both paused and idle reads "paused".
    if (Record.IsPaused())
    {
        return TEXT("paused");
    }
    return Record.IsIdle() ? TEXT("idle") : TEXT("active");
}
} // namespace

FString FLedgerStatusLine::Build(const FPlayTimeLedgerUser& Record)
{
    // The schedule and the budget left belong to the internal record, which Of reaches from the
    // public type.
    const FLedgerUserSchedule& Schedule = FLedgerRecord::Of(Record).GetSchedule();
    // The rule is asked for the record's own day, the same one the line prints, and not for the
    // clock's.
    return FString::Printf(
        TEXT("User [%s] day %s played %d min budget %s bonus %d left %s limited %s %s window %s rule %s"),
        *Record.GetUserKey(), *Record.GetDay().ToString(), Record.GetPlayTimeMinutes(),
        *NumberOrNone(Record.GetBudgetMinutes()), Record.GetBonusMinutesToday(),
        *LeftText(FLedgerRecord::Of(Record).GetBudgetLeft()), Record.HasTimeLimit() ? TEXT("true") : TEXT("false"),
        ActivityWord(Record), *Schedule.DescribeWindow(), DayRuleSourceName(Schedule.GetRule(Record.GetDay()).Source));
}
