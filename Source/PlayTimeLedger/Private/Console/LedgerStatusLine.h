// One user's line of the console's STATUS, also the answer to a change:
//   User [Local:Ann] day 2026-12-31 played 185 min budget 240 bonus 15 left 70 limited true active
// ("none" where there is no budget or no limit; "idle" or "paused" in place of "active").
#pragma once

#include "Strings/String.h"

class FPlayTimeLedgerUser;

struct FLedgerStatusLine
{
    static FString Build(const FPlayTimeLedgerUser& Record);
};
