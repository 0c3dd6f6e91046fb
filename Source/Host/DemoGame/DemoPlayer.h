// FDemoPlayer: one local user logged in to the demo game, with what the game knows about them: how
// long they had played before this session, whether a play-time limit applies, how many warnings the
// play-time service gave them. Shared between the game's roster and the user's play-time record, so a
// record that outlives the login (held by a walk of the service) still reads valid data.
//
// A limited user's reward rate is the RewardRate of the service's tier for their minutes, so the
// thresholds live in one place, the service's tier table.
#pragma once

#include "CoreTypes.h"
#include "Online/UniqueNetId.h"
#include "Strings/String.h"

class FPlayTimeLimitImpl;
struct FPlayTimeLimitConfigEntry;

struct FDemoPlayer
{
    FDemoPlayer(int32 InLocalUserNum, const FString& InName, const FUniqueNetIdRef& InUserId, bool bInLimited,
                int32 InMinutesAtLogin, double InLoginTime)
        : LocalUserNum(InLocalUserNum), Name(InName), UserId(InUserId), bLimited(bInLimited),
          MinutesAtLogin(InMinutesAtLogin), LoginTime(InLoginTime)
    {}

    // Minutes played before the login plus the game minutes since, read from the platform clock.
    int32 GetPlayTimeMinutes() const;
    // The service's tier for a limited user's minutes; null for a user without a limit, without a
    // service (null: it is not running) or below the first tier.
    const FPlayTimeLimitConfigEntry* GetTier(const FPlayTimeLimitImpl* Service) const;
    // The tier's rate; full rewards without a tier.
    float GetRewardRate(const FPlayTimeLimitImpl* Service) const;

    const int32 LocalUserNum;
    const FString Name;
    const FUniqueNetIdRef UserId;
    const bool bLimited;
    const int32 MinutesAtLogin;
    // Platform seconds at the login.
    const double LoginTime;
    int32 NumWarnings = 0;
    // The rate the service last acted on for this user's record (the record's LastKnownRewardRate),
    // followed by the game so that a warning can tell a rate change from a reminder.
    float RateKnownToService = 1.0f;
    // Not playing: with ledger records the game stops telling the ledger of activity.
    bool bAway = false;
};
