// A clock a test moves by hand: for its lifetime FPlatformTime::Seconds() answers what the test set,
// and at its end the seconds source that was set before comes back (null, the real clock, or an
// outer test clock with the time it had).
//
//   FScopedTestClock Clock(1000.0);
//   Clock.Advance(60.0);                  // FPlatformTime::Seconds() == 1060.0
//
// The time is process-wide, as the source is: nested clocks share it, and the inner one puts the
// outer one's time back when it ends. Reads and writes are atomic, so other threads may read the clock.
#pragma once

#include "CoreTypes.h"
#include "Time/PlatformTime.h"

#include <atomic>

class FScopedTestClock
{
public:
    explicit FScopedTestClock(double StartSeconds = 1000.0)
        : PreviousSource(FPlatformTime::GetSecondsSource()), PreviousNow(Now.load()), PreviousReads(Reads.load())
    {
        Now = StartSeconds;
        Reads = 0;
        FPlatformTime::SetSecondsSource(&Read);
    }
    ~FScopedTestClock()
    {
        FPlatformTime::SetSecondsSource(PreviousSource);
        Now = PreviousNow;
        Reads = PreviousReads;
    }
    FScopedTestClock(const FScopedTestClock&) = delete;
    FScopedTestClock& operator=(const FScopedTestClock&) = delete;

    void Set(double Seconds) { Now = Seconds; }
    void Advance(double Seconds) { Now = Now.load() + Seconds; }
    double Get() const { return Now; }
    // Clock reads since the innermost test clock began.
    static int32 GetNumReads() { return Reads; }

private:
    static double Read()
    {
        Reads.fetch_add(1, std::memory_order_relaxed);
        return Now.load(std::memory_order_relaxed);
    }

    static inline std::atomic<double> Now{0.0};
    static inline std::atomic<int32> Reads{0};

    const FPlatformTime::FSecondsSource PreviousSource;
    const double PreviousNow;
    const int32 PreviousReads;
};
