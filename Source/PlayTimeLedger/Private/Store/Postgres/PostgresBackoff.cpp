/*
 * Steps the retry wait after each outcome.
 */
#include "Store/Postgres/PostgresBackoff.h"

#include <algorithm>

void FPostgresBackoff::Failed(double Now)
{
    // Zero means no failure since the last success; 32 doubles to 64, capped at 60.
    Delay = Delay == 0.0 ? FirstDelaySeconds : std::min(Delay * 2.0, MaxDelaySeconds);
    NextAttempt = Now + Delay;
}

void FPostgresBackoff::Succeeded()
{
    Delay = 0.0;
    NextAttempt = 0.0;
}
