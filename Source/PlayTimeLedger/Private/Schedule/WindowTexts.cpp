/*
 * Overwrites default texts with sentences about the play window, chosen from the state it is
 * given. The closed case returns early, so the sentence about play ending cannot replace the one
 * about reopening.
 */
#include "Schedule/WindowTexts.h"

#include "Schedule/Weekday.h"
#include "Time/LocalCalendar.h"

void ApplyWindowTexts(const FPlayTimeLedgerTextState& State, FPlayTimeLedgerTexts& OutTexts)
{
    if (State.bWindowClosed)
    {
        OutTexts.Left = FString(TEXT("Play is not allowed now."));
        // Without a change time there is no opening to name, and GetValue below needs one.
        if (!State.WindowChangeMinutes)
        {
            OutTexts.Reset = FString(TEXT("Play is not allowed on any day."));
            return;
        }
        const FString At = FLocalCalendar::TimeOfDayText(State.WindowChangeMinutes.GetValue());
        // The weekday is named only when the state carries one.
        OutTexts.Reset = State.WindowOpensOn ? FString::Printf(TEXT("Play is allowed again on %s at %s."),
                                                               DayOfWeekName(State.WindowOpensOn.GetValue()), *At)
                                             : FString::Printf(TEXT("Play is allowed again at %s."), *At);
        return;
    }
    if (State.bWindowEndsSoon && State.WindowChangeMinutes)
    {
        OutTexts.Reset = FString::Printf(TEXT("Play time ends at %s."),
                                         *FLocalCalendar::TimeOfDayText(State.WindowChangeMinutes.GetValue()));
    }
}
