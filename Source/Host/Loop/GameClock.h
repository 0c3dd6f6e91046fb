// FGameClock: the game time of the host, put in place of the platform clock, so everything that reads
// FPlatformTime::Seconds() (the play-time service above all) sees game time without knowing it.
// Game time starts at 0. It first runs on a virtual clock that moves only when the host steps a frame,
// so scripts run as fast as the machine allows and always print the same; StartRealTime switches to
// the wall clock, running TimeScale times faster, continuing from where the virtual clock stopped.
//
//   FGameClock Clock(60, 1.0);      // installed; virtual, at 0
//   Clock.StepVirtualFrame();       // now 1/60
//   Clock.StartRealTime();          // from now on follows the wall clock
//
// One clock at a time: the constructor installs it as the seconds source, the destructor puts the
// previous source back. Only the game thread changes the clock; any thread may read it.
#pragma once

#include "CoreTypes.h"

class FGameClock
{
public:
    FGameClock(int32 InFramesPerSecond, double InTimeScale);
    ~FGameClock();
    FGameClock(const FGameClock&) = delete;
    FGameClock& operator=(const FGameClock&) = delete;

    // Game seconds, the value FPlatformTime::Seconds() answers while this clock is installed.
    double GetSeconds() const;
    bool IsVirtual() const;
    int32 GetFramesPerSecond() const { return FramesPerSecond; }
    double GetTimeScale() const { return TimeScale; }

    // Moves the virtual clock on by exactly one frame, 1/FramesPerSecond; the time is computed from the
    // frame count, so no error builds up over long runs. Only on the virtual clock.
    void StepVirtualFrame();
    // From now on game time follows the wall clock. Once only; the virtual clock does not come back.
    void StartRealTime();

    // The monotonic wall clock in seconds, never the replaced source.
    static double GetRealSeconds();

private:
    static double ReadGameSeconds();

    const int32 FramesPerSecond;
    const double TimeScale;
    double (*PreviousSource)() = nullptr;
};
