/*
 * Puts game time in place of the platform's seconds: first a count of stepped frames, later a
 * scaled reading of the monotonic clock. The platform calls a plain function with no object, so
 * the constructor copies its settings into one shared State, which ReadGameSeconds may read on any
 * thread.
 */
#include "GameClock.h"

#include "Misc/AssertionMacros.h"
#include "Time/PlatformTime.h"

#include <atomic>
#include <time.h>

namespace
{
// The installed clock's state, where the plain function that the platform calls can reach it.
// Atomic, since any thread may read the platform clock.
struct FClockState
{
    std::atomic<bool> bInstalled{false};
    std::atomic<bool> bVirtual{true};
    std::atomic<int64> VirtualFrames{0};
    std::atomic<double> FramesPerSecond{60.0};
    // Real time: GameOrigin + (wall clock - RealOrigin) * TimeScale.
    std::atomic<double> GameOrigin{0.0};
    std::atomic<double> RealOrigin{0.0};
    std::atomic<double> TimeScale{1.0};
};

FClockState State;
} // namespace

FGameClock::FGameClock(int32 InFramesPerSecond, double InTimeScale)
    : FramesPerSecond(InFramesPerSecond), TimeScale(InTimeScale)
{
    checkf(!State.bInstalled.load(), "Only one FGameClock may exist at a time");
    checkf(InFramesPerSecond > 0 && InTimeScale > 0.0, "FGameClock needs a positive frame rate and time scale");
    State.bVirtual.store(true);
    State.VirtualFrames.store(0);
    State.FramesPerSecond.store(static_cast<double>(InFramesPerSecond));
    State.TimeScale.store(InTimeScale);
    State.GameOrigin.store(0.0);
    State.RealOrigin.store(0.0);
    State.bInstalled.store(true);
    // Saved before the replacement; otherwise the destructor would put this clock's own function
    // back.
    PreviousSource = FPlatformTime::GetSecondsSource();
    // Comes last, when State is complete, because another thread may call the function at once.
    FPlatformTime::SetSecondsSource(&FGameClock::ReadGameSeconds);
}

FGameClock::~FGameClock()
{
    FPlatformTime::SetSecondsSource(PreviousSource);
    State.bInstalled.store(false);
}

double FGameClock::GetSeconds() const
{
    return ReadGameSeconds();
}

bool FGameClock::IsVirtual() const
{
    return State.bVirtual.load();
}

void FGameClock::StepVirtualFrame()
{
    checkf(IsVirtual(), "StepVirtualFrame on a clock that follows the wall clock");
    State.VirtualFrames.fetch_add(1);
}

void FGameClock::StartRealTime()
{
    if (!IsVirtual())
    {
        return;
    }
    // Both origins must be stored before bVirtual is cleared, or a reader could combine real time
    // with old origins. GetSeconds still answers from the virtual clock here: 120 frames at 60 fps
    // give an origin of 2.0.
    State.GameOrigin.store(GetSeconds());
    State.RealOrigin.store(GetRealSeconds());
    State.bVirtual.store(false);
}

double FGameClock::GetRealSeconds()
{
    timespec Now;
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) / 1e9;
}

double FGameClock::ReadGameSeconds()
{
    // Pairs with the store in StartRealTime: a thread that sees false here also sees the origins
    // stored before it.
    if (State.bVirtual.load(std::memory_order_acquire))
    {
        return static_cast<double>(State.VirtualFrames.load(std::memory_order_relaxed)) /
               State.FramesPerSecond.load(std::memory_order_relaxed);
    }
    // With a game origin of 10, a real origin of 500 and a scale of 60, a reading of 502 gives 10
    // + 2 * 60 = 130.
    return State.GameOrigin.load(std::memory_order_relaxed) +
           (GetRealSeconds() - State.RealOrigin.load(std::memory_order_relaxed)) *
               State.TimeScale.load(std::memory_order_relaxed);
}
