/*
 * Answers the current time from the system clock, or from the last reported device time once one
 * has been stored.
 */
#include "Auth/ServerClock.h"

#include <chrono>

double FServerClock::Now() const
{
    if (bTrustDevice && bReported.load(std::memory_order_acquire))
    {
        return DeviceClock.load(std::memory_order_relaxed);
    }
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void FServerClock::Report(double InDeviceClock)
{
    if (bTrustDevice)
    {
        DeviceClock.store(InDeviceClock, std::memory_order_relaxed);
        // Set after the time itself: the release pairs with the acquire in Now, so a reader that
        // sees the flag never gets the initial 0.0.
        bReported.store(true, std::memory_order_release);
    }
}
