// A game process as far as the server can tell: the ledger's PostgreSQL store with a session of its
// own, handed FLUSHES batches of SECONDS for one user and day, each handed again until the store took
// it, through outages and lost answers, as the ledger's writer does. Prints "failures N" (Apply calls
// that failed) and exits 0 once every batch is in, 1 on bad arguments, 3 when the deadline passes.
//
//   PostgresTestWriter CONNECTION USER DAY FLUSHES SECONDS
#include "Store/Postgres/PostgresLedgerStore.h"

#include <cstdio>
#include <cstdlib>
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
    FCalendarDay Day;
    if (ArgumentCount != 6 || !FCalendarDay::Parse(*FString::FromUtf8(Arguments[3]), Day))
    {
        std::fprintf(stderr, "usage: %s CONNECTION USER DAY FLUSHES SECONDS\n", Arguments[0]);
        return 1;
    }
    FPostgresLedgerStore Store(FString::FromUtf8(Arguments[1]), &Now);
    const FString UserKey = FString::FromUtf8(Arguments[2]);
    FLedgerIncrement Increment{&UserKey, nullptr, {}};
    Increment.Amount.Day = Day;
    Increment.Amount.PlayedSeconds = std::strtod(Arguments[5], nullptr);
    FLedgerBatch Batch;
    Batch.AddIncrement(Increment);
    const long Flushes = std::strtol(Arguments[4], nullptr, 10);
    const double Deadline = Now() + DeadlineSeconds;
    int Failures = 0;
    for (long Flush = 0; Flush < Flushes; ++Flush)
    {
        FString Error;
        while (!Store.Apply(Batch, Error))
        {
            if (Now() > Deadline)
            {
                std::printf("failures %d\n", Failures);
                return 3;
            }
            // Attempts the backoff holds back cost nothing; only real ones count.
            Failures += Error.StartsWith(TEXT("waiting")) ? 0 : 1;
            usleep(10000);
        }
    }
    std::printf("failures %d\n", Failures);
    return 0;
}
