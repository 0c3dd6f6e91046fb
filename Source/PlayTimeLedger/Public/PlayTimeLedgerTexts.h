// The three warning texts of a ledger record, built from the record's state whenever that state
// changes in a way the texts show. The defaults read
//
//   "You have played 3 h 5 min today."
//   "55 min left today." / "Today's play time is used up." / "No daily limit."
//   "Play time starts again at 04:00."
//
// Game code replaces them by binding FPlayTimeLedger::OnBuildTexts; it is called on the game thread
// from the record's Tick and must not register or unregister users.
#pragma once

#include "Containers/Optional.h"
#include "Delegates/Delegate.h"
#include "PlayTimeLedgerApi.h"
#include "Strings/String.h"

struct FPlayTimeLedgerTextState
{
    int32 PlayedMinutes = 0;
    // Unset: no budget or no limit for this user.
    TOptional<int32> MinutesLeft;
    int32 DayStartsAtMinutes = 0;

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
