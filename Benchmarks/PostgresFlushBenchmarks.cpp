// Flushes per second that one PostgreSQL server takes from 1, 8 and 64 game processes at once, each
// with its own connection and session, the way the ledger's writer sends them: one batch, one
// statement, one commit. "one user and day" has every writer add to the same row (players who
// share an account, the worst case: the row's lock lines the writers up); "a user each" has them
// add to rows of their own. Needs the server that Scripts/with-postgres starts:
//
//   Benchmarks/postgres-flushes
#include "Store/Postgres/PostgresLedgerStore.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace
{
void Flush(benchmark::State& State, bool bShareOneUser)
{
    const char* Connection = std::getenv("PTL_POSTGRES_CONNECTION");
    if (!Connection)
    {
        State.SkipWithError("PTL_POSTGRES_CONNECTION is not set: run through Scripts/with-postgres");
        return;
    }
    FPostgresLedgerStore Store(FString::FromUtf8(Connection));
    const FString UserKey = FString::FromUtf8(
        (bShareOneUser ? std::string("Local:Shared") : "Local:Writer" + std::to_string(State.thread_index())).c_str());
    FLedgerIncrement Increment{&UserKey, {}};
    Increment.Amount.Day = FCalendarDay{2026, 12, 31};
    Increment.Amount.PlayedSeconds = 30.0;
    FLedgerBatch Batch;
    Batch.AddIncrement(Increment);
    FString Error;
    if (!Store.Open(Error))
    {
        State.SkipWithError(Error.ToUtf8().Get());
        return;
    }
    for (auto _ : State)
    {
        if (!Store.Apply(Batch, Error))
        {
            State.SkipWithError(Error.ToUtf8().Get());
            break;
        }
    }
    State.SetItemsProcessed(State.iterations());
}

void BM_PostgresFlushOneUserAndDay(benchmark::State& State)
{
    Flush(State, true);
}

void BM_PostgresFlushAUserEach(benchmark::State& State)
{
    Flush(State, false);
}
} // namespace

BENCHMARK(BM_PostgresFlushOneUserAndDay)->Threads(1)->Threads(8)->Threads(64)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PostgresFlushAUserEach)->Threads(1)->Threads(8)->Threads(64)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
