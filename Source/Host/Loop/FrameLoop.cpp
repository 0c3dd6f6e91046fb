/*
 * Moves the engine on frame by frame and hands each frame's game-time step to the core ticker.
 * RunFor asks the clock which path to take, and both paths end in TickWith, which measures the
 * step from the previous frame's game time.
 */
#include "FrameLoop.h"

#include "GameClock.h"
#include "ShutdownSignal.h"
#include "Ticker/Ticker.h"

#include <cmath>
#include <time.h>

FFrameLoop::FFrameLoop(FGameClock& InClock)
    : Clock(InClock), FrameInterval(1.0 / InClock.GetFramesPerSecond()), LastFrameGameSeconds(InClock.GetSeconds())
{}

bool FFrameLoop::RunFor(double Seconds)
{
    return Clock.IsVirtual() ? RunVirtualFor(Seconds) : RunRealFor(Seconds);
}

void FFrameLoop::StepVirtualFrame()
{
    // The clock moves before the tick, so callbacks that read the time see the new frame's time.
    Clock.StepVirtualFrame();
    TickWith(Clock.GetSeconds());
}

void FFrameLoop::TickRealFrame()
{
    const double RealNow = FGameClock::GetRealSeconds();
    // Behind by more than a frame (a slow frame, a stopped process): start pacing afresh instead of
    // running a burst of frames to catch up.
    if (NextFrameRealSeconds == 0.0 || RealNow - NextFrameRealSeconds > FrameInterval)
    {
        NextFrameRealSeconds = RealNow;
    }
    // Counting from the due time, not from RealNow, keeps small delays from adding up: at 50 fps a
    // frame due at 10.000 but run at 10.004 is followed by one due at 10.020.
    NextFrameRealSeconds += FrameInterval;
    TickWith(Clock.GetSeconds());
}

double FFrameLoop::GetRealSecondsToNextFrame() const
{
    const double Remaining = NextFrameRealSeconds - FGameClock::GetRealSeconds();
    return Remaining > 0.0 ? Remaining : 0.0;
}

void FFrameLoop::TickWith(double GameSeconds)
{
    const double DeltaTime = GameSeconds - LastFrameGameSeconds;
    LastFrameGameSeconds = GameSeconds;
    ++FrameCount;
    FTSTicker::GetCoreTicker().Tick(static_cast<float>(DeltaTime));
}

bool FFrameLoop::RunVirtualFor(double Seconds)
{
    // Rounds to the nearest frame: at 60 fps, 0.02 seconds is 1.2 frames and plays one.
    const int64 NumFrames = std::llround(Seconds * Clock.GetFramesPerSecond());
    for (int64 Frame = 0; Frame < NumFrames; ++Frame)
    {
        if (FShutdownSignal::IsRaised())
        {
            return false;
        }
        StepVirtualFrame();
    }
    // Asked once more, since a signal may have arrived during the last frame.
    return !FShutdownSignal::IsRaised();
}

bool FFrameLoop::RunRealFor(double Seconds)
{
    const double EndGameSeconds = Clock.GetSeconds() + Seconds;
    while (Clock.GetSeconds() < EndGameSeconds)
    {
        SleepRealSeconds(GetRealSecondsToNextFrame());
        if (FShutdownSignal::IsRaised())
        {
            return false;
        }
        TickRealFrame();
    }
    return true;
}

void FFrameLoop::SleepRealSeconds(double Seconds)
{
    if (Seconds <= 0.0)
    {
        return;
    }
    timespec Duration;
    Duration.tv_sec = static_cast<time_t>(Seconds);
    Duration.tv_nsec = static_cast<long>((Seconds - std::floor(Seconds)) * 1e9);
    // A signal ends the sleep early; the caller looks at the flag next.
    nanosleep(&Duration, nullptr);
}
