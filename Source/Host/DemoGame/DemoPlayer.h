// FDemoPlayer: one local user logged in to the demo game, with what the game knows about them: how
// long they had played before this session, whether a play-time limit applies, how many warnings the
// play-time service gave them. Shared between the game's roster and the user's play-time record, so a
// record that outlives the login (held by a walk of the service) still reads valid data.
//
// The game's reward rule lives here too: for a limited user, full rewards below 180 minutes of play,
// half below 300, none after. It is the game's own knowledge; the service only passes the rate on.
#pragma once

#include "CoreTypes.h"
#include "Online/UniqueNetId.h"
#include "Strings/String.h"

struct FDemoPlayer
{
    FDemoPlayer(int32 InLocalUserNum, const FString& InName, const FUniqueNetIdRef& InUserId, bool bInLimited,
                int32 InMinutesAtLogin, double InLoginTime)
        : LocalUserNum(InLocalUserNum), Name(InName), UserId(InUserId), bLimited(bInLimited),
          MinutesAtLogin(InMinutesAtLogin), LoginTime(InLoginTime)
    {}

    // Minutes played before the login plus the game minutes since, read from the platform clock.
    int32 GetPlayTimeMinutes() const;
    // Users without a limit keep full rewards however long they play.
    float GetRewardRate() const { return bLimited ? RewardRateForMinutes(GetPlayTimeMinutes()) : 1.0f; }

    static float RewardRateForMinutes(int32 PlayTimeMinutes);

    const int32 LocalUserNum;
    const FString Name;
    const FUniqueNetIdRef UserId;
    const bool bLimited;
    const int32 MinutesAtLogin;
    // Platform seconds at the login.
    const double LoginTime;
    int32 NumWarnings = 0;
    // Not playing: with ledger records the game stops telling the ledger of activity.
    bool bAway = false;
};
