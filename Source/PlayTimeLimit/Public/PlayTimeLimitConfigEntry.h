// One tier of the service's tier table: from ThresholdMinutes of play on, a limited user is reminded
// every NotificationRateMinutes (0: no reminder is scheduled).
#pragma once

#include "CoreTypes.h"

struct FPlayTimeLimitConfigEntry
{
    int32 ThresholdMinutes = 0;
    int32 NotificationRateMinutes = 0;
    float RewardRate = 1.0f;

    bool operator==(const FPlayTimeLimitConfigEntry&) const = default;
};
