// The three warning texts of a ledger record, built from the record's state whenever that state
// changes in a way the texts show. The defaults read
//
//   "You have played 3 h 5 min today."
//   "55 min left today." / "Today's play time is used up." / "No daily limit."
//   "Play time starts again at 04:00."
//
// Outside a play window the second and third read "Play is not allowed now." and "Play is allowed
// again at 07:00."; in the WindowWarningMinutes before a window closes the third reads "Play time
// ends at 21:00."
//
// Game code replaces them by binding FPlayTimeLedger::OnBuildTexts; it is called on the game thread
// from the record's Tick and must not register or unregister users.
#pragma once

#include "Containers/Optional.h"
#include "Delegates/Delegate.h"
#include "PlayTimeLedgerApi.h"
#include "Strings/String.h"
#include "Time/CalendarDay.h"

struct FPlayTimeLedgerTextState
{
    int32 PlayedMinutes = 0;
    // Unset: no budget or no limit for this user.
    TOptional<int32> MinutesLeft;
    int32 DayStartsAtMinutes = 0;
    // Play windows, for limited users: closed now, or open and closing within the warning minutes.
    bool bWindowClosed = false;
    bool bWindowEndsSoon = false;
    // The local time of the next opening (closed) or close (open); unset when none comes.
    TOptional<int32> WindowChangeMinutes;
    // The weekday of an opening later than tomorrow.
    TOptional<EDayOfWeek> WindowOpensOn;

    bool operator==(const FPlayTimeLedgerTextState&) const = default;
};

struct FPlayTimeLedgerTexts
{
    FString Played;
    FString Left;
    FString Reset;
};

using FOnBuildLedgerTexts = TDelegate<void(const FPlayTimeLedgerTextState& State, FPlayTimeLedgerTexts& OutTexts)>;

struct PLAYTIMELEDGER_API FPlayTimeLedgerDefaultTexts
{
    static void Build(const FPlayTimeLedgerTextState& State, FPlayTimeLedgerTexts& OutTexts);
};
