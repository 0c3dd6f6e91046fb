// FWindowWatch: one user's play window followed through time. It knows the window's state now,
// the UTC moment it changes next, when to warn before a close, and whether the exit for the current
// closed stretch was already asked for.
//
//   Watch.Update(UtcNow, Zone, Rules);           // each check pass; looks again only at a change
//   if (!Watch.GetState().IsPlayAllowed()) ...   // rate 0.0
//   if (Watch.TakeExitRequest()) Service.GameExitByRequest();
//
// Update evaluates the week only when the clock reaches the next change, goes back behind the last
// evaluation, or after Invalidate, so the local zone's conversions (which may lock) run a few times a
// day, not every pass.
#pragma once

#include "Containers/Optional.h"
#include "CoreTypes.h"
#include "Schedule/WeekWindows.h"
#include "Time/TimeZone.h"

class FWindowWatch
{
public:
    // Rules: anything with Evaluate(LocalSeconds) -> FWindowState, a week (FWeekWindows) or the rules
    // by date (FDayRules).
    template <typename RulesType> void Update(double UtcNow, const FTimeZone& Zone, const RulesType& Rules)
    {
        if (!bEvaluated || UtcNow < LastUpdateUtc || UtcNow >= NextChangeUtc)
        {
            const double Utc = ClampedUtc(UtcNow);
            const int64 Local = static_cast<int64>(Utc) + Zone.GetUtcOffsetSeconds(Utc);
            Take(Rules.Evaluate(Local), Utc, Local, Zone);
        }
        LastUpdateUtc = UtcNow;
    }
    // The windows changed: the next Update looks again.
    void Invalidate() { bEvaluated = false; }

    // NextChange in local seconds.
    const FWindowState& GetState() const { return State; }
    // Local seconds of the moment the state was last evaluated (the last change, or a later look).
    int64 GetEvaluatedLocal() const { return EvaluatedLocal; }
    // Grows with each evaluation: what was worked out from the state holds while this stays the same.
    uint32 GetEvaluations() const { return Evaluations; }
    // Unset for Any and for a week that never opens.
    TOptional<double> GetNextChangeUtc() const;

    // While open: the moment WarningMinutes before the close, unless the warning for this close was
    // given. Unset otherwise, and for WarningMinutes 0.
    TOptional<double> GetWarnAtUtc(int32 WarningMinutes) const;
    // The warning for this close was given.
    void MarkWarned() { WarnedCloseUtc = NextChangeUtc; }

    // True once per closed stretch: the first call while closed, then false until the window has
    // been open again.
    bool TakeExitRequest();

private:
    // A wall clock beyond any calendar (or NaN) reads as 1970 rather than overflowing the day count.
    static double ClampedUtc(double UtcNow);
    void Take(const FWindowState& Evaluated, double Utc, int64 Local, const FTimeZone& Zone);

    FWindowState State;
    int64 EvaluatedLocal = 0;
    double LastUpdateUtc = 0.0;
    // Infinite while nothing changes.
    double NextChangeUtc = 0.0;
    double WarnedCloseUtc = -1.0;
    uint32 Evaluations = 0;
    bool bEvaluated = false;
    bool bExitTaken = false;
};

// The UTC moment at which local clocks show LocalSeconds. In the hour that a change to summer time
// skips, a moment that many seconds past the change.
double LocalSecondsToUtc(const FTimeZone& Zone, double LocalSeconds);
