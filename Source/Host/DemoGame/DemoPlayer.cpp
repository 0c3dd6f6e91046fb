/*
 * Works out a player's minutes from the platform clock on each call, so the tier and reward rate
 * picked from them are always current.
 */
#include "DemoPlayer.h"

#include "PlayTimeLimitImpl.h"
#include "Time/PlatformTime.h"

#include <cmath>

int32 FDemoPlayer::GetPlayTimeMinutes() const
{
    const double MinutesSinceLogin = std::floor((FPlatformTime::Seconds() - LoginTime) / 60.0);
    // With 170 minutes at login and 659 seconds since, floor(10.98) adds 10, giving 180; a clock
    // reading before LoginTime adds nothing.
    const double Total = static_cast<double>(MinutesAtLogin) + (MinutesSinceLogin > 0.0 ? MinutesSinceLogin : 0.0);
    // A session of four thousand years still answers a valid number.
    return Total < 2147483647.0 ? static_cast<int32>(Total) : 2147483647;
}

const FPlayTimeLimitConfigEntry* FDemoPlayer::GetTier(const FPlayTimeLimitImpl* Service) const
{
    return bLimited && Service ? Service->GetConfigEntry(GetPlayTimeMinutes()) : nullptr;
}

float FDemoPlayer::GetRewardRate(const FPlayTimeLimitImpl* Service) const
{
    const FPlayTimeLimitConfigEntry* Tier = GetTier(Service);
    return Tier ? Tier->RewardRate : 1.0f;
}
