/*
 * Fills the default texts for one user from a single state: minutes played, minutes left and the
 * time of day when play starts again. ApplyWindowTexts runs last, on texts that are already
 * complete.
 */
#include "PlayTimeLedgerTexts.h"

#include "Schedule/WindowTexts.h"
#include "Time/LocalCalendar.h"

namespace
{
// "3 h 5 min", "55 min".
FString MinutesText(int32 Minutes)
{
    // 59 stays "59 min", 60 becomes "1 h 0 min" and 125 becomes "2 h 5 min".
    if (Minutes >= 60)
    {
        return FString::Printf(TEXT("%d h %d min"), Minutes / 60, Minutes % 60);
    }
    return FString::Printf(TEXT("%d min"), Minutes);
}
} // namespace

void FPlayTimeLedgerDefaultTexts::Build(const FPlayTimeLedgerTextState& State, FPlayTimeLedgerTexts& OutTexts)
{
    OutTexts.Played = FString::Printf(TEXT("You have played %s today."), *MinutesText(State.PlayedMinutes));
    // Unset means no limit, which differs from 0 left.
    if (!State.MinutesLeft.IsSet())
    {
        OutTexts.Left = FString(TEXT("No daily limit."));
    }
    else if (State.MinutesLeft.GetValue() <= 0)
    {
        OutTexts.Left = FString(TEXT("Today's play time is used up."));
    }
    else
    {
        OutTexts.Left = FString::Printf(TEXT("%s left today."), *MinutesText(State.MinutesLeft.GetValue()));
    }
    OutTexts.Reset = FString::Printf(TEXT("Play time starts again at %s."),
                                     *FLocalCalendar::TimeOfDayText(State.DayStartsAtMinutes));
    ApplyWindowTexts(State, OutTexts);
}
