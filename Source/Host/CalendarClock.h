// FCalendarClock: the host's wall clock. Given a start, it puts a source in place of the platform's
// wall clock that answers the start plus game time, so the calendar moves with every frame of the
// game clock, exactly as far, and `wait 3600` is an hour on both. Without a start the system clock
// stays in place (a real-time run).
//
//   FGameClock Clock(60, 1.0);
//   FCalendarClock Calendar(StartUtc);     // FWallClock::UtcSeconds() == StartUtc + game seconds
//
// Game time is read through FPlatformTime::Seconds(), which the game clock replaces, so the two
// cannot drift apart. One at a time: the constructor installs the source, the destructor puts the
// previous one back; construct it after the game clock and let it go first.
#pragma once

#include "Containers/Optional.h"
#include "CoreTypes.h"

class FCalendarClock
{
public:
    explicit FCalendarClock(const TOptional<double>& InStartUtcSeconds);
    ~FCalendarClock();
    FCalendarClock(const FCalendarClock&) = delete;
    FCalendarClock& operator=(const FCalendarClock&) = delete;

    // What FWallClock::UtcSeconds() answers.
    double GetUtcSeconds() const;
    bool FollowsGameTime() const { return bInstalled; }

private:
    static double ReadUtcSeconds();

    const bool bInstalled;
    double (*PreviousSource)() = nullptr;
};
