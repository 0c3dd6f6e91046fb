#include "DemoPlayer.h"

#include "Time/PlatformTime.h"

#include <cmath>

namespace
{
constexpr int32 HalfRewardsFromMinutes = 180;
constexpr int32 NoRewardsFromMinutes = 300;
} // namespace

int32 FDemoPlayer::GetPlayTimeMinutes() const
{
    const double MinutesSinceLogin = std::floor((FPlatformTime::Seconds() - LoginTime) / 60.0);
    const double Total = static_cast<double>(MinutesAtLogin) + (MinutesSinceLogin > 0.0 ? MinutesSinceLogin : 0.0);
    // A session of four thousand years still answers a valid number.
    return Total < 2147483647.0 ? static_cast<int32>(Total) : 2147483647;
}

float FDemoPlayer::RewardRateForMinutes(int32 PlayTimeMinutes)
{
    if (PlayTimeMinutes < HalfRewardsFromMinutes)
    {
        return 1.0f;
    }
    return PlayTimeMinutes < NoRewardsFromMinutes ? 0.5f : 0.0f;
}
