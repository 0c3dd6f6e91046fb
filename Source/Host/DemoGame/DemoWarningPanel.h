// The demo game's on-screen panel for a play-time warning, drawn as a text box:
//
//   +----------------------------------------------------------------+
//   | PLAY TIME                                   game time 03:00:01 |
//   | Ann (local user 0) has played for 180 minutes.                 |
//   | You have played for over three hours: rewards are halved.      |
//   | ...                                                            |
//   | Why: BudgetLow (today, 10 min left)                            |
//   | Rewards: 50%                                                   |
//   +----------------------------------------------------------------+
//
// Long texts wrap at blanks (a word longer than a line is cut). Widths count UTF-16 code units
// outside surrogate pairs, so wide or combining characters may shift the right border.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Strings/String.h"

struct FDemoWarning
{
    double GameSeconds = 0.0;
    // Who the warning is about, as the UI names them.
    FString UserLabel;
    int32 PlayTimeMinutes = 0;
    FString Text1;
    FString Text2;
    FString Text3;
    // The ledger's notice in one line; empty for the game's own records.
    FString Reason;
    float RewardRate = 1.0f;
};

struct FDemoWarningPanel
{
    // Characters between the borders.
    static constexpr int32 InnerWidth = 62;

    static TArray<FString> Format(const FDemoWarning& Warning);
    // "50%"; a rate that is not a number shows as "n/a".
    static FString FormatRewardRate(float RewardRate);
    // Splits Text into lines of at most Width characters, breaking at blanks where it can. Empty
    // text gives no line.
    static TArray<FString> Wrap(const FString& Text, int32 Width);
};
