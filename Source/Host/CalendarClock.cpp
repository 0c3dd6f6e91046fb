/*
 * Swaps the wall-clock source for the lifetime of an object that has a start. The source is a
 * plain function without an object, so the start lives in a file-wide atomic.
 */
#include "CalendarClock.h"

#include "Misc/AssertionMacros.h"
#include "Time/PlatformTime.h"
#include "Time/WallClock.h"

#include <atomic>

namespace
{
// Where the plain function the platform calls can reach it; any thread may read the wall clock.
std::atomic<double> StartUtcSeconds{0.0};
std::atomic<bool> bSourceInstalled{false};
} // namespace

FCalendarClock::FCalendarClock(const TOptional<double>& InStartUtcSeconds) : bInstalled(InStartUtcSeconds.IsSet())
{
    if (!bInstalled)
    {
        return;
    }
    checkf(!bSourceInstalled.load(), "Only one FCalendarClock with a start may exist at a time");
    // Stored before the source goes in, or a reader could add game time to an old start.
    StartUtcSeconds.store(InStartUtcSeconds.GetValue());
    bSourceInstalled.store(true);
    PreviousSource = FWallClock::SetUtcSecondsSource(&FCalendarClock::ReadUtcSeconds);
}

FCalendarClock::~FCalendarClock()
{
    if (!bInstalled)
    {
        return;
    }
    // Restored before the flag drops, so this cannot overwrite a successor's source.
    FWallClock::SetUtcSecondsSource(PreviousSource);
    bSourceInstalled.store(false);
}

double FCalendarClock::GetUtcSeconds() const
{
    return FWallClock::UtcSeconds();
}

double FCalendarClock::ReadUtcSeconds()
{
    return StartUtcSeconds.load(std::memory_order_relaxed) + FPlatformTime::Seconds();
}
