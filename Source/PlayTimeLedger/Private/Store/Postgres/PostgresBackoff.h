// FPostgresBackoff: when the writer may try the server again after a failure. The wait doubles from
// half a second up to a minute and starts over after a success, so a server that is down for hours
// costs a connection attempt a minute, and one that is back is reached within a minute. Times are
// passed in (monotonic seconds), so tests drive it without sleeping.
//
//   if (Backoff.IsDue(Now)) { if (Connect()) Backoff.Succeeded(); else Backoff.Failed(Now); }
#pragma once

class FPostgresBackoff
{
public:
    static constexpr double FirstDelaySeconds = 0.5;
    static constexpr double MaxDelaySeconds = 60.0;

    bool IsDue(double Now) const { return Now >= NextAttempt; }
    double GetSecondsUntilDue(double Now) const { return IsDue(Now) ? 0.0 : NextAttempt - Now; }
    void Failed(double Now);
    void Succeeded();

private:
    double Delay = 0.0;
    double NextAttempt = 0.0;
};
