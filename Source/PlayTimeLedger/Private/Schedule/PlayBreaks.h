// FPlayBreaks: the break that continuous play calls for. After SessionMaxMinutes of continuous
// counted play a break of BreakMinutes is due: the rate is 0 until it is over, by the wall clock,
// whatever the user does meanwhile. A stretch of BreakMinutes in which nothing was counted (idle,
// paused, logged out) is a break too and starts continuous play afresh.
//
//   Breaks.Configure(60, 15);
//   Breaks.Played(Counted, UtcNow);          // each count; true when a break became due
//   if (Breaks.IsOnBreak(UtcNow)) ...        // rate 0 until Breaks.GetBreakEndsUtc()
//
// Plain numbers, copied from one record of a user to the next, so a logout counts as break time.
#pragma once

#include "Containers/Optional.h"
#include "CoreTypes.h"

class FPlayBreaks
{
public:
    // SessionMaxMinutes 0: no breaks.
    void Configure(int32 InSessionMaxMinutes, int32 InBreakMinutes)
    {
        SessionMaxSeconds = InSessionMaxMinutes * 60.0;
        BreakSeconds = InBreakMinutes * 60.0;
    }

    // Seconds counted up to UtcNow. True when they made a break due.
    bool Played(double Seconds, double UtcNow);
    bool IsOnBreak(double UtcNow) const { return BreakEndsUtc && UtcNow < BreakEndsUtc.GetValue(); }
    // While a break is due or was last due.
    const TOptional<double>& GetBreakEndsUtc() const { return BreakEndsUtc; }
    double GetContinuousSeconds() const { return ContinuousSeconds; }

private:
    double SessionMaxSeconds = 0.0;
    double BreakSeconds = 0.0;
    double ContinuousSeconds = 0.0;
    // When the last counted second ended; unset before any.
    TOptional<double> LastPlayedUtc;
    TOptional<double> BreakEndsUtc;
};
