// One user's line of the console's STATUS, also the answer to a change:
//   User [Local:Ann] day 2026-12-31 played 185 min budget 240 bonus 15 left 70 (today) limited true active
//       window open until 21:00 rule weekday
// ("none" where there is no budget or no limit; the period that leaves the least after "left":
// today, week or month; "idle" or "paused" in place of "active"; the window "any", "open until",
// "closed until" or "closed"; the rule that gives the day: date, holiday, weekday or default).
#pragma once

#include "Strings/String.h"

class FPlayTimeLedgerUser;

struct FLedgerStatusLine
{
    static FString Build(const FPlayTimeLedgerUser& Record);
};
