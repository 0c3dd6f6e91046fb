// A game process as far as the server can tell: its own session, FLUSHES flushes of SECONDS for one
// user and day, each retried until the server took it, through outages and lost answers, as the
// ledger's writer does. Prints "failures N" (statements or connections that failed) and exits 0 once
// every flush is in, 1 on bad arguments, 3 when the deadline passes first.
//
//   PostgresTestWriter CONNECTION USER DAY FLUSHES SECONDS
#include "Store/Postgres/PostgresFlushStatement.h"
#include "Store/Postgres/PostgresLink.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
#include <unistd.h>

namespace
{
const double DeadlineSeconds = 120.0;

double Now()
{
    timespec Time = {};
    clock_gettime(CLOCK_MONOTONIC, &Time);
    return double(Time.tv_sec) + double(Time.tv_nsec) * 1e-9;
}
} // namespace

int main(int ArgumentCount, char** Arguments)
{
    if (ArgumentCount != 6)
    {
        std::fprintf(stderr, "usage: %s CONNECTION USER DAY FLUSHES SECONDS\n", Arguments[0]);
        return 1;
    }
    FPostgresLink Link(FString::FromUtf8(Arguments[1]));
    const std::string Session = "test-writer-" + std::to_string(getpid());
    const long Flushes = std::strtol(Arguments[4], nullptr, 10);
    const double Seconds = std::strtod(Arguments[5], nullptr);
    const double Deadline = Now() + DeadlineSeconds;
    int Failures = 0;
    for (long Sequence = 1; Sequence <= Flushes; ++Sequence)
    {
        FPostgresFlushStatement Flush(Session.c_str(), Sequence);
        Flush.AddDay(Arguments[2], Arguments[3], Seconds, 0);
        for (;;)
        {
            if (Now() > Deadline)
            {
                std::printf("failures %d\n", Failures);
                return 3;
            }
            FString Error;
            FPostgresConnection* Connection = Link.Acquire(Now(), Error);
            if (Connection && Flush.Execute(*Connection, Error) != EPostgresFlushResult::Failed)
            {
                Link.Succeeded();
                break;
            }
            if (!Error.IsEmpty())
            {
                ++Failures;
                if (Connection)
                {
                    Link.Failed(Now());
                }
            }
            usleep(10000);
        }
    }
    std::printf("failures %d\n", Failures);
    return 0;
}
