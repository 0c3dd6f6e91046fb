/*
 * Swaps the shared source of UTC seconds atomically and returns the previous one.
 */
#include "Time/WallClock.h"

std::atomic<FWallClock::FUtcSecondsSource> FWallClock::UtcSecondsSource{nullptr};

FWallClock::FUtcSecondsSource FWallClock::SetUtcSecondsSource(FUtcSecondsSource Source)
{
    return UtcSecondsSource.exchange(Source, std::memory_order_relaxed);
}
