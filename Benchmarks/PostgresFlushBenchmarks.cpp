// The PostgreSQL store on a real server, which Scripts/with-postgres starts. Two kinds of benchmark:
//
// - The table's rows (the default): a flush of 16 users, one increment each, with their read-back in
//   the same transaction and round trip, beside the same batch written alone (Apply); once for users
//   with nothing stored but today, once for users who played every day of the month read back and
//   keep settings of their own. Real time, the round trip included. Benchmarks/run runs them beside
//   a server of its own.
// - With --throughput: flushes per second that one server takes from 1, 8 and 64 game processes at
//   once, each with its own connection and session, the way the ledger's writer sends them. "one
//   user and day" has every writer add to the same row (players who share an account, the worst case:
//   the row's lock lines the writers up); "a user each" has them add to rows of their own.
//   Benchmarks/postgres-flushes runs these.
#include "BenchmarkRow.h"
#include "PlayTimeLedgerDayWindows.h"
#include "Store/Postgres/PostgresConnection.h"
#include "Store/Postgres/PostgresConnectionString.h"
#include "Store/Postgres/PostgresLedgerStore.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int32 RowUsers = 16;
const FCalendarDay Today{2026, 12, 31};

// The store, opened, or null after SkipWithError.
std::unique_ptr<FPostgresLedgerStore> OpenStore(benchmark::State& State)
{
    const char* Connection = std::getenv("PTL_POSTGRES_CONNECTION");
    if (!Connection)
    {
        State.SkipWithError("PTL_POSTGRES_CONNECTION is not set: run through Scripts/with-postgres");
        return nullptr;
    }
    std::unique_ptr<FPostgresLedgerStore> Store = std::make_unique<FPostgresLedgerStore>(FString::FromUtf8(Connection));
    FString Error;
    if (!Store->Open(Error))
    {
        State.SkipWithError(Error.ToUtf8().Get());
        return nullptr;
    }
    return Store;
}

// A process's flush as its writer sends one: every user counted a little into today, and each read
// back.
struct FUsersFlush
{
    explicit FUsersFlush(const char* KeyPrefix)
    {
        Keys.reserve(RowUsers);
        for (int32 Index = 0; Index < RowUsers; ++Index)
        {
            Keys.push_back(FString::FromUtf8((KeyPrefix + std::to_string(Index)).c_str()));
        }
        for (const FString& Key : Keys)
        {
            Batch.AddIncrement(FLedgerIncrement{&Key, FPlayTimeLedgerDay{Today, 2.0, 0}});
            Reads.Add(FLedgerReadRequest{&Key, Today});
        }
    }

    // Each user's month before today and their settings; adds to what an earlier run left. The
    // month's rows are then dated an hour back, as a steady player's earlier days are: a read-back
    // after the first asks only for what changed since.
    bool WriteHistory(FPostgresLedgerStore& Store, FString& OutError) const
    {
        FLedgerBatch History;
        FPlayTimeLedgerUserSettings Settings;
        Settings.BudgetMinutes = 90;
        Settings.WeeklyMinutes = 420;
        Settings.Windows.Set(FPlayTimeLedgerDayWindows::Parse(TEXT("07:00-21:00")).Windows.GetValue(), {});
        for (const FString& Key : Keys)
        {
            for (int64 DaysBack = 1; DaysBack < FLedgerUserSnapshot::NumRecentDays; ++DaysBack)
            {
                const FCalendarDay Day = FCalendarDay::FromDaysSinceEpoch(Today.ToDaysSinceEpoch() - DaysBack);
                History.AddIncrement(FLedgerIncrement{&Key, FPlayTimeLedgerDay{Day, 1800.0, 0}});
            }
            History.SetSettings(FLedgerSettingsChange{&Key, Settings});
        }
        if (!Store.Apply(History, OutError))
        {
            return false;
        }
        FPostgresConnection Connection;
        if (!Connection.Open(FPostgresConnectionString(FString::FromUtf8(std::getenv("PTL_POSTGRES_CONNECTION")))))
        {
            OutError = Connection.GetError();
            return false;
        }
        const FPostgresResult Aged =
            Connection.Execute("UPDATE ledger_days SET changed_at = now() - interval '1 hour' WHERE day < $1",
                               {Today.ToString().ToUtf8().Get()});
        OutError = Aged.GetError();
        return Aged.IsOk();
    }

    std::vector<FString> Keys;
    FLedgerBatch Batch;
    TArray<FLedgerReadRequest> Reads;
};

// With a month: the users have played every day that a read-back returns and keep settings of their
// own, so the reads return what a steady player's would. Without: only today is stored.
void FlushUsers(benchmark::State& State, bool bReadBack, bool bWithMonth)
{
    const std::unique_ptr<FPostgresLedgerStore> Store = OpenStore(State);
    if (!Store)
    {
        return;
    }
    const FUsersFlush Flush(bWithMonth ? "Local:Steady" : "Local:New");
    FString Error;
    if (bWithMonth && !Flush.WriteHistory(*Store, Error))
    {
        State.SkipWithError(Error.ToUtf8().Get());
        return;
    }
    TArray<FLedgerUserSnapshot> Snapshots;
    for (auto _ : State)
    {
        if (!(bReadBack ? Store->Flush(Flush.Batch, Flush.Reads, Snapshots, Error) : Store->Apply(Flush.Batch, Error)))
        {
            State.SkipWithError(Error.ToUtf8().Get());
            return;
        }
    }
    // A read-back that answered less than what is stored would measure too little.
    const int32 StoredDays = bWithMonth ? FLedgerUserSnapshot::NumRecentDays : 1;
    for (int32 Index = 0; bReadBack && Index < Snapshots.Num(); ++Index)
    {
        if (Snapshots[Index].Recent.Num() != StoredDays || Snapshots[Index].Settings.IsSet() != bWithMonth)
        {
            State.SkipWithError("a user's read-back lacks days or settings");
            return;
        }
    }
    if (bReadBack && Snapshots.Num() != RowUsers)
    {
        State.SkipWithError("the read-back answered fewer users than it read");
    }
}

void Throughput(benchmark::State& State, bool bShareOneUser)
{
    const std::unique_ptr<FPostgresLedgerStore> Store = OpenStore(State);
    if (!Store)
    {
        return;
    }
    const FString UserKey = FString::FromUtf8(
        (bShareOneUser ? std::string("Local:Shared") : "Local:Writer" + std::to_string(State.thread_index())).c_str());
    FLedgerIncrement Increment{&UserKey, {}};
    Increment.Amount.Day = Today;
    Increment.Amount.PlayedSeconds = 30.0;
    FLedgerBatch Batch;
    Batch.AddIncrement(Increment);
    FString Error;
    for (auto _ : State)
    {
        if (!Store->Apply(Batch, Error))
        {
            State.SkipWithError(Error.ToUtf8().Get());
            break;
        }
    }
    State.SetItemsProcessed(State.iterations());
}

void BM_PostgresFlushOneUserAndDay(benchmark::State& State)
{
    Throughput(State, true);
}

void BM_PostgresFlushAUserEach(benchmark::State& State)
{
    Throughput(State, false);
}
} // namespace

int main(int ArgC, char** ArgV)
{
    bool bThroughput = false;
    std::vector<char*> Arguments;
    for (int Index = 0; Index < ArgC; ++Index)
    {
        if (std::strcmp(ArgV[Index], "--throughput") == 0)
        {
            bThroughput = true;
            continue;
        }
        Arguments.push_back(ArgV[Index]);
    }
    int Count = static_cast<int>(Arguments.size());
    Arguments.push_back(nullptr);
    benchmark::Initialize(&Count, Arguments.data());
    if (benchmark::ReportUnrecognizedArguments(Count, Arguments.data()))
    {
        return 1;
    }
    if (bThroughput)
    {
        for (const auto& [Name, Body] : {std::pair{"BM_PostgresFlushOneUserAndDay", &BM_PostgresFlushOneUserAndDay},
                                         std::pair{"BM_PostgresFlushAUserEach", &BM_PostgresFlushAUserEach}})
        {
            benchmark::RegisterBenchmark(Name, Body)->Threads(1)->Threads(8)->Threads(64)->UseRealTime()->MinTime(2.0);
        }
    }
    else
    {
        for (const bool bWithMonth : {false, true})
        {
            AddRow(
                std::string("PostgreSQL flush, read-back vs none, 16 users ") +
                    (bWithMonth ? "with a month of days and settings" : "with only today stored"),
                1.5, 1, [bWithMonth](benchmark::State& State) { FlushUsers(State, true, bWithMonth); },
                [bWithMonth](benchmark::State& State) { FlushUsers(State, false, bWithMonth); }, ERowClock::Real);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
