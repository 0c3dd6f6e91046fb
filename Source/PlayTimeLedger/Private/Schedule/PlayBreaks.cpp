/*
 * Adds counted seconds to a continuous stretch and sets a break's end once the stretch reaches the
 * limit.
 */
#include "Schedule/PlayBreaks.h"

bool FPlayBreaks::Played(double Seconds, double UtcNow)
{
    if (SessionMaxSeconds <= 0.0)
    {
        return false;
    }
    // The uncounted time before these seconds, the due break's own time included.
    const bool bRested = (LastPlayedUtc && UtcNow - Seconds - LastPlayedUtc.GetValue() >= BreakSeconds) ||
                         (BreakEndsUtc && UtcNow >= BreakEndsUtc.GetValue());
    // Must follow bRested, which needs the previous count's time. Seconds played during a break
    // move this time but never join ContinuousSeconds.
    LastPlayedUtc = UtcNow;
    if (IsOnBreak(UtcNow))
    {
        return false;
    }
    if (bRested)
    {
        ContinuousSeconds = 0.0;
        BreakEndsUtc.Reset();
    }
    ContinuousSeconds += Seconds;
    if (ContinuousSeconds < SessionMaxSeconds)
    {
        return false;
    }
    BreakEndsUtc = UtcNow + BreakSeconds;
    return true;
}
