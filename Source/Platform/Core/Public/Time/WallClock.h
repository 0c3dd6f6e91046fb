// The wall clock: UTC seconds since 1970-01-01 00:00:00, beside the monotonic FPlatformTime.
//
//   const double Now = FWallClock::UtcSeconds();
//   const FWallClock::FUtcSecondsSource Previous = FWallClock::SetUtcSecondsSource(&MyClock);
//   ...
//   FWallClock::SetUtcSecondsSource(Previous);
//
// UtcSeconds() reads CLOCK_REALTIME unless a source has been set: the host's virtual clock and the
// tests replace it, as they replace the seconds source, and advance both together. The wall clock
// may jump (a clock fix, a cheat); code that measures durations uses FPlatformTime. The source is one
// process-wide pointer, read and written atomically; the function it points at may be called from
// any thread that reads the clock.
#pragma once

#include "CoreTypes.h"

#include <atomic>
#include <time.h>

struct FWallClock
{
    using FUtcSecondsSource = double (*)();

    static FORCEINLINE double UtcSeconds()
    {
        const FUtcSecondsSource Source = GetUtcSecondsSource();
        if (UNLIKELY(Source != nullptr))
        {
            return Source();
        }
        timespec Now;
        clock_gettime(CLOCK_REALTIME, &Now);
        return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) / 1e9;
    }

    // Null restores the real clock. Answers the source that was set before, for the caller to restore.
    static FUtcSecondsSource SetUtcSecondsSource(FUtcSecondsSource Source);
    static FORCEINLINE FUtcSecondsSource GetUtcSecondsSource()
    {
        return UtcSecondsSource.load(std::memory_order_relaxed);
    }

private:
    // Defined once, in the platform core library, so every library sees the same source.
    static std::atomic<FUtcSecondsSource> UtcSecondsSource;
};
