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
#include "Store/Postgres/PostgresFlushStatement.h"
#include "Store/Postgres/PostgresLedgerStore.h"

#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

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
            Batch.AddIncrement(FLedgerIncrement{&Key, nullptr, FPlayTimeLedgerDay{Today, 2.0, 0}});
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
                History.AddIncrement(FLedgerIncrement{&Key, nullptr, FPlayTimeLedgerDay{Day, 1800.0, 0}});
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
    FLedgerIncrement Increment{&UserKey, nullptr, {}};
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

// Seconds each side of a writers row runs its flushes (pgbench takes whole seconds).
constexpr int RunSeconds = 1;
// Past this a pgbench run counts as hung and is stopped.
constexpr double PgbenchTimeoutSeconds = 30.0;

// The user keys of one writer's flush: Users keys of its own.
std::vector<std::string> WriterKeys(const std::string& Prefix, int Writer, int Users)
{
    std::vector<std::string> Keys;
    for (int Index = 0; Index < Users; ++Index)
    {
        Keys.push_back(Prefix + std::to_string(Writer) + "-" + std::to_string(Index));
    }
    return Keys;
}

// Writers game processes' worth of stores, each flushing its own users (Users per flush, a second of
// play each) as fast as the server takes them for RunSeconds: flushes per second of them all.
void OurWriters(benchmark::State& State, int Writers, int Users)
{
    std::vector<std::unique_ptr<FPostgresLedgerStore>> Stores;
    for (int Writer = 0; Writer < Writers; ++Writer)
    {
        Stores.push_back(OpenStore(State));
        if (!Stores.back())
        {
            return;
        }
    }
    for (auto _ : State)
    {
        std::atomic<int64_t> Flushes{0};
        std::atomic<bool> bFailed{false};
        const auto Start = std::chrono::steady_clock::now();
        const auto End = Start + std::chrono::seconds(RunSeconds);
        std::vector<std::thread> Threads;
        for (int Writer = 0; Writer < Writers; ++Writer)
        {
            Threads.emplace_back([&, Writer] {
                std::vector<FString> Keys;
                for (const std::string& Key : WriterKeys("Local:Ours", Writer, Users))
                {
                    Keys.push_back(FString::FromUtf8(Key.c_str()));
                }
                FLedgerBatch Batch;
                for (const FString& Key : Keys)
                {
                    Batch.AddIncrement(FLedgerIncrement{&Key, nullptr, FPlayTimeLedgerDay{Today, 1.0, 0}});
                }
                FString Error;
                int64_t Done = 0;
                while (std::chrono::steady_clock::now() < End && Stores[Writer]->Apply(Batch, Error))
                {
                    ++Done;
                }
                bFailed = bFailed || std::chrono::steady_clock::now() < End;
                Flushes += Done;
            });
        }
        for (std::thread& Thread : Threads)
        {
            Thread.join();
        }
        if (bFailed)
        {
            State.SkipWithError("a flush failed");
            return;
        }
        State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
        State.counters["Items"] = static_cast<double>(Flushes.load());
    }
}

// pgbench's script for the same flushes: the store's own statement, prepared once per connection,
// each client with its own session (numbered on), users and sequence.
std::string PgbenchScript(int Users)
{
    std::string Sql = FPostgresFlushStatement::GetSql();
    // $1 ... become pgbench's variables, from the highest so $1 does not eat $10's digits: the days', and
    // empty arrays for the settings, windows and titles, which no flush of this benchmark carries.
    const char* const Names[] = {"session", "seq", "keys", "days", "played", "bonus"};
    for (int Number = FPostgresFlushStatement::NumParameters(); Number >= 1; --Number)
    {
        const std::string Placeholder = "$" + std::to_string(Number);
        const char* const Name = Number <= int(std::size(Names)) ? Names[Number - 1] : "empty";
        for (size_t At = Sql.find(Placeholder); At != std::string::npos; At = Sql.find(Placeholder, At))
        {
            Sql.replace(At, Placeholder.size(), std::string(":") + Name);
        }
    }
    return "\\set seq :seq + 1\n"
           "\\if :seq = 1\n"
           // The keys' colon comes from chr(58): pgbench would read one in the text as a variable.
           "SELECT 'pgbench-' || :run::text || '-' || :client_id::text AS session, '{' || string_agg('\"Local' ||"
           " chr(58) || 'Pgbench' || :run::text || '-' || :client_id::text || '-' || n || '\"', ',') || '}' AS keys"
           " FROM generate_series(1, " +
           std::to_string(Users) +
           ") AS n\n"
           "\\gset\n"
           "\\endif\n" +
           Sql + "\n";
}

// "{Value,Value,...}", Count times.
std::string RepeatedArray(const std::string& Value, int Count)
{
    std::string Array = "{";
    for (int Index = 0; Index < Count; ++Index)
    {
        Array += (Index ? "," : "") + Value;
    }
    return Array + "}";
}

// Runs pgbench with Arguments (no shell) and answers what it printed, or sets Error.
bool RunPgbench(const std::vector<std::string>& Arguments, std::string& OutOutput, std::string& OutError)
{
    int Pipe[2];
    if (pipe(Pipe) != 0)
    {
        OutError = "no pipe for pgbench";
        return false;
    }
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    std::vector<char*> Argv;
    for (const std::string& Argument : Arguments)
    {
        Argv.push_back(const_cast<char*>(Argument.c_str()));
    }
    Argv.push_back(nullptr);
    pid_t Child = 0;
    const int Spawned = posix_spawn(&Child, Argv[0], &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    close(Pipe[1]);
    if (Spawned != 0)
    {
        close(Pipe[0]);
        OutError = "cannot start " + Arguments[0];
        return false;
    }
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(PgbenchTimeoutSeconds);
    char Buffer[4096];
    for (;;)
    {
        const int Left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now()).count());
        pollfd Wait{Pipe[0], POLLIN, 0};
        if (Left <= 0 || poll(&Wait, 1, Left) <= 0)
        {
            kill(Child, SIGKILL);
            OutError = "pgbench did not finish in time";
            break;
        }
        const ssize_t Read = read(Pipe[0], Buffer, sizeof(Buffer));
        if (Read <= 0)
        {
            break;
        }
        OutOutput.append(Buffer, static_cast<size_t>(Read));
    }
    close(Pipe[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    if (OutError.empty() && !(WIFEXITED(Status) && WEXITSTATUS(Status) == 0))
    {
        OutError = "pgbench failed: " + OutOutput.substr(0, 300);
    }
    return OutError.empty();
}

// pgbench at Writers clients running the same statement for RunSeconds, on the same server.
void PgbenchWriters(benchmark::State& State, int Writers, int Users)
{
    // The store installs the schema the statement needs.
    if (!OpenStore(State))
    {
        return;
    }
    char ScriptPath[] = "/tmp/ptl-pgbench-XXXXXX";
    const int Script = mkstemp(ScriptPath);
    const std::string Text = PgbenchScript(Users);
    const bool bWritten = Script >= 0 && write(Script, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
    if (Script >= 0)
    {
        close(Script);
    }
    if (!bWritten)
    {
        State.SkipWithError("cannot write pgbench's script");
        return;
    }
    for (auto _ : State)
    {
        // A session of its own for every run: the server keeps each session's last sequence.
        const std::string Run =
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000000000);
        const std::vector<std::string> Arguments = {
            "/usr/bin/pgbench", "-n", "-M", "prepared", "-c", std::to_string(Writers), "-j", std::to_string(Writers),
            "-T", std::to_string(RunSeconds), "-D", "seq=0", "-D", "run=" + Run,
            "-D", "days=" + RepeatedArray(Today.ToString().ToUtf8().Get(), Users), "-D",
            "played=" + RepeatedArray("1", Users), "-D", "bonus=" + RepeatedArray("0", Users), "-D", "empty={}",
            "-f", ScriptPath, std::getenv("PTL_POSTGRES_CONNECTION")};
        std::string Output;
        std::string Error;
        const bool bRan = RunPgbench(Arguments, Output, Error);
        double PerSecond = 0.0;
        const size_t At = Output.find("tps = ");
        if (!bRan || At == std::string::npos || std::sscanf(Output.c_str() + At, "tps = %lf", &PerSecond) != 1 ||
            PerSecond <= 0.0)
        {
            unlink(ScriptPath);
            State.SkipWithError(bRan ? "pgbench printed no rate" : Error.c_str());
            return;
        }
        // pgbench's rate leaves its connections out, as our side does.
        State.SetIterationTime(RunSeconds);
        State.counters["Items"] = PerSecond * RunSeconds;
    }
    unlink(ScriptPath);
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
        for (const int Users : {1, RowUsers})
        {
            for (const int Writers : {1, 8, 64})
            {
                AddRow(
                    "PostgreSQL flushes of " + std::to_string(Users) + (Users == 1 ? " user" : " users") + ", " +
                        std::to_string(Writers) + (Writers == 1 ? " writer" : " writers") + ", vs pgbench",
                    1.25, 1, [Writers, Users](benchmark::State& State) { OurWriters(State, Writers, Users); },
                    [Writers, Users](benchmark::State& State) { PgbenchWriters(State, Writers, Users); },
                    ERowClock::Manual, 3);
            }
        }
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
