// A hand-written record that does the ledger record's counting and calendar work with the standard
// library, the baseline of the ledger's check pass: the stretch since the last pass counted (idle,
// paused and the longest gap heeded) into an atomic for a writer, the local day and its bounds looked
// up again only outside them (the weekday and the day's budget with it), the least of the day's,
// week's and month's minutes left, the play window's next change, the exit request once spent, and
// the texts' state compared every pass. Built into the bodies library, so the service reaches it
// across a library boundary as it reaches a ledger record.
#pragma once

#include "PlayTimeLimitUser.h"

#include <array>
#include <optional>
#include <vector>

struct FStdTier
{
    int32 ThresholdMinutes;
    float RewardRate;
};

// The ledger's settings that the record's pass reads.
struct FStdLedgerSetup
{
    std::optional<int32> DailyMinutes;
    // Monday first.
    std::array<std::optional<int32>, 7> WeekdayMinutes;
    std::optional<int32> WeeklyMinutes;
    std::optional<int32> MonthlyMinutes;
    double IdleTimeoutSeconds = 0.0;
    double MaxCountedGapSeconds = 5.0;
    int32 WindowWarningMinutes = 10;
    bool bRequestExitWhenSpent = false;
    // Ascending by threshold.
    std::vector<FStdTier> Tiers;
};

// A record that nothing owns yet, for the service's factory.
FPlayTimeLimitUser* NewStdLedgerUser(const FUniqueNetIdRef& Id, const FStdLedgerSetup& Setup);
