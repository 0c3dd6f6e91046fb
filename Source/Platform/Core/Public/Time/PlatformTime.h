// The platform clock and the text form of a duration.
//
//   const double Start = FPlatformTime::Seconds();
//   ...
//   CORE_LOG(LogFoo, Log, TEXT("took %s"), *FGenericPlatformTime::PrettyTime(FPlatformTime::Seconds() - Start));
//
// Seconds() reads CLOCK_MONOTONIC unless a seconds source has been set: the host's time scale, its
// scripts and the tests replace the clock with their own function and set null to get the real one
// back. The source is one process-wide pointer, read and written atomically; the function it points
// at may be called from any thread that reads the clock, so it must be safe to call from all of them.
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

#include <atomic>
#include <time.h>

struct FPlatformTime
{
    using FSecondsSource = double (*)();

    // Whole seconds plus nanoseconds / 1e9 of the monotonic clock, or whatever the source answers.
    static FORCEINLINE double Seconds()
    {
        const FSecondsSource Source = GetSecondsSource();
        if (UNLIKELY(Source != nullptr))
        {
            return Source();
        }
        timespec Now;
        clock_gettime(CLOCK_MONOTONIC, &Now);
        return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) / 1e9;
    }

    // Null restores the real clock. Answers the source set before, which whoever sets one restores when done.
    static FSecondsSource SetSecondsSource(FSecondsSource Source);
    static FORCEINLINE FSecondsSource GetSecondsSource() { return SecondsSource.load(std::memory_order_relaxed); }

private:
    // Defined once, in the platform core library, so every library sees the same source.
    static std::atomic<FSecondsSource> SecondsSource;
};

struct FGenericPlatformTime
{
    // A duration as short text. The value is first rounded to the precision of the unit it would be
    // shown in; when rounding reaches the next unit, the next unit is used:
    //   below 1 s      "250 ms"      whole milliseconds
    //   below 1 min    "1.50 s"      two decimals
    //   below 1 h      "15 min 0 s"  whole seconds
    //   below 1 d      "1 h 30 min"  whole minutes
    //   from 1 d       "2 d 3 h"     whole hours; from 1e9 days on, days alone: "1.16e+295 d"
    // A negative duration carries a leading '-' ("-5 min 0 s"); anything that rounds to zero,
    // negative or not, is "0 ms". NaN is "NaN s", infinities are "inf s" and "-inf s".
    static FString PrettyTime(double Seconds);
};
