// FFrameLoop: the engine's frames. Each frame ticks the core ticker, which drives the play-time
// service, with the game time that passed since the previous frame.
//
// On the virtual clock a frame is exactly 1/fps of game time and nothing sleeps: RunFor(6 * 3600)
// plays six hours at once. On the real clock frames are paced to the frame rate against the wall
// clock: the caller sleeps until GetRealSecondsToNextFrame() runs out (or waits for input that long),
// then calls TickRealFrame.
//
// A shutdown signal (FShutdownSignal) ends RunFor early, between two frames.
#pragma once

#include "CoreTypes.h"

class FGameClock;

class FFrameLoop
{
public:
    explicit FFrameLoop(FGameClock& InClock);

    // Lets Seconds of game time pass frame by frame; on the virtual clock Seconds is rounded to whole
    // frames. False when a shutdown signal cut it short.
    bool RunFor(double Seconds);

    // One frame of 1/fps on the virtual clock.
    void StepVirtualFrame();
    // One frame on the real clock, with the game time passed since the last frame.
    void TickRealFrame();
    // How long to wait before the next real frame is due; 0 when it is due already.
    double GetRealSecondsToNextFrame() const;

    int64 GetFrameCount() const { return FrameCount; }

private:
    void TickWith(double GameSeconds);
    bool RunVirtualFor(double Seconds);
    bool RunRealFor(double Seconds);
    static void SleepRealSeconds(double Seconds);

    FGameClock& Clock;
    const double FrameInterval;
    double LastFrameGameSeconds = 0.0;
    // Wall-clock time at which the next real frame is due; 0 before the first real frame.
    double NextFrameRealSeconds = 0.0;
    int64 FrameCount = 0;
};
