// FBaselinePlayTime: the play-time check a game programmer would write by hand with the standard
// library, the yardstick of the service's benchmarks. Same pass, same decision, same warning work
// (three text copies, a broadcast, a reschedule), but std::vector, std::shared_ptr, std::u16string
// and std::function, and no protection against the registry changing during a walk.
#pragma once

#include "BenchmarkBodies.h"

#include <ctime>
#include <vector>

// One raw monotonic clock read.
inline double ReadMonotonicSeconds()
{
    timespec Now;
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) / 1e9;
}

struct FBaselineTier
{
    int32 ThresholdMinutes;
    int32 NotificationRateMinutes;
    float RewardRate;
};

class FBaselinePlayTime
{
public:
    FBaselinePlayTime();

    // Appends the record and gives it its first reminder, as a registration would.
    void AddUser(std::shared_ptr<FBaselineUser> User);
    bool Tick(float DeltaTime);
    bool HasTimeLimit(const FUniqueNetId& UserId) const;
    // The same scan holding a copy of each registered id while comparing, as the service must.
    bool HasTimeLimitHoldingIds(const FUniqueNetId& UserId) const;

    std::vector<std::shared_ptr<FBaselineUser>> Users;
    std::vector<FBaselineWarnText> WarnSubscribers;
    std::vector<FBaselineTier> Tiers;
    double LastTickTime = 0.0;

private:
    void CheckUser(FBaselineUser& User, double PassTime);
    void WarnUser(FBaselineUser& User, float RewardRate);
    void UpdateNextNotificationTime(FBaselineUser& User, int32 PlayTimeMinutes) const;
};
