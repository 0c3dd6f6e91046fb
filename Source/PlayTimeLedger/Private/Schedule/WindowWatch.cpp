#include "Schedule/WindowWatch.h"

#include <cmath>
#include <limits>

double FWindowWatch::ClampedUtc(double UtcNow)
{
    return std::fabs(UtcNow) < 1e15 ? std::floor(UtcNow) : 0.0;
}

void FWindowWatch::Take(const FWindowState& Evaluated, double Utc, int64 Local, const FTimeZone& Zone)
{
    EvaluatedLocal = Local;
    State = Evaluated;
    NextChangeUtc = State.NextChange ? LocalSecondsToUtc(Zone, static_cast<double>(State.NextChange.GetValue()))
                                     : std::numeric_limits<double>::infinity();
    // A zone whose clocks went back could name a change that is already past; look again shortly.
    NextChangeUtc = std::fmax(NextChangeUtc, Utc + 1.0);
    bEvaluated = true;
    ++Evaluations;
    if (State.State != EWindowState::Closed)
    {
        bExitTaken = false;
    }
}

TOptional<double> FWindowWatch::GetNextChangeUtc() const
{
    if (!State.NextChange)
    {
        return {};
    }
    return NextChangeUtc;
}

TOptional<double> FWindowWatch::GetWarnAtUtc(int32 WarningMinutes) const
{
    if (State.State != EWindowState::Open || WarningMinutes <= 0 || WarnedCloseUtc == NextChangeUtc)
    {
        return {};
    }
    return NextChangeUtc - WarningMinutes * 60.0;
}

bool FWindowWatch::TakeExitRequest()
{
    if (State.State != EWindowState::Closed || bExitTaken)
    {
        return false;
    }
    bExitTaken = true;
    return true;
}

double LocalSecondsToUtc(const FTimeZone& Zone, double LocalSeconds)
{
    // The offset at a first guess (the local time read as UTC), then at the moment that guess gives,
    // which settles every zone whose offset changes at most once a day.
    const double Guess = LocalSeconds - Zone.GetUtcOffsetSeconds(LocalSeconds);
    return LocalSeconds - Zone.GetUtcOffsetSeconds(Guess);
}
