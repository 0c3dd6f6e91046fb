// One demo user as the engine configuration lists it in section [DemoGame]:
//
//   +User=Ann,limited,170        name, limited or unlimited, minutes already played
//   +User=Bob,unlimited          minutes default to 0
//   +User=Cleo                   limited, 0 minutes
//
// Fields are separated by commas and trimmed; the words limited and unlimited ignore letter case.
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

struct FDemoUserEntry
{
    FString Name;
    bool bLimited = true;
    int32 MinutesAlreadyPlayed = 0;

    // The most minutes an entry may give: about two years of play.
    static constexpr int32 MaxMinutes = 1000000;

    // False, with the reason in OutError, for an empty name, a fourth field, a word other than
    // limited or unlimited, or minutes that are not a whole number from 0 to MaxMinutes.
    static bool Parse(const FString& Text, FDemoUserEntry& OutEntry, FString& OutError);

    // Reads "limited" or "unlimited" in any letter case; false for any other word. Inline, so the host's
    // login command reads the same words without linking the demo game.
    static bool ParseLimit(const FString& Word, bool& bOutLimited)
    {
        const bool bLimited = Word.Equals(FString(TEXT("limited")), ESearchCase::IgnoreCase);
        if (!bLimited && !Word.Equals(FString(TEXT("unlimited")), ESearchCase::IgnoreCase))
        {
            return false;
        }
        bOutLimited = bLimited;
        return true;
    }
};
