// The ledger's rows: the check pass over ledger records beside the same pass over demo-style
// records, and a frame whose flush is due beside the same frame without one, on the game thread
// (the writer thread's work is not the game thread's time).
#include "BenchmarkRow.h"
#include "DemoStyleRecord.h"
#include "Online/UniqueNetIdString.h"
#include "PlayTimeLedger.h"
#include "PlayTimeLimitImpl.h"

#include <memory>

namespace
{
constexpr float FrameTime = 0.016f;

FUniqueNetIdRef MakePlayerId(int64_t Index)
{
    return FUniqueNetIdString::Create(FString::Printf(TEXT("Player-%05d"), static_cast<int32>(Index)));
}

FPlayTimeLedgerSettings BenchSettings(double FlushIntervalSeconds)
{
    FPlayTimeLedgerSettings Settings;
    Settings.bEnabled = true;
    Settings.Database = FString(TEXT(":memory:"));
    Settings.UtcOffsetMinutes = 0;
    Settings.IdleTimeoutSeconds = 0.0;
    Settings.DailyMinutes = 600;
    Settings.FlushIntervalSeconds = FlushIntervalSeconds;
    return Settings;
}

void AddDefaultTiers(FPlayTimeLimitImpl& Service)
{
    Service.ConfigEntries.Add(FPlayTimeLimitConfigEntry{0, 60, 1.0f});
    Service.ConfigEntries.Add(FPlayTimeLimitConfigEntry{180, 30, 0.5f});
    Service.ConfigEntries.Add(FPlayTimeLimitConfigEntry{300, 15, 0.0f});
}

// A service whose records are the ledger's, counted into an in-memory store.
struct FLedgerService
{
    FLedgerService(int64_t Count, double FlushIntervalSeconds)
        : Ledger(std::make_unique<FPlayTimeLedger>(Service, BenchSettings(FlushIntervalSeconds)))
    {
        AddDefaultTiers(Service);
        Service.OnRequestCreateUser.BindRaw(Ledger.get(), &FPlayTimeLedger::CreateUserRecord);
        for (int64_t Index = 0; Index < Count; ++Index)
        {
            Service.RegisterUser(*MakePlayerId(Index));
        }
    }
    ~FLedgerService()
    {
        Ledger.reset();
        Service.Shutdown();
    }

    FPlayTimeLimitImpl Service;
    std::unique_ptr<FPlayTimeLedger> Ledger;
};

struct FDemoStyleService
{
    explicit FDemoStyleService(int64_t Count)
    {
        AddDefaultTiers(Service);
        Service.OnRequestCreateUser.BindLambda(
            [](const FUniqueNetId& Id) { return NewDemoStyleUser(FUniqueNetIdString::Create(Id.ToString())); });
        for (int64_t Index = 0; Index < Count; ++Index)
        {
            Service.RegisterUser(*MakePlayerId(Index));
        }
    }
    ~FDemoStyleService() { Service.Shutdown(); }

    FPlayTimeLimitImpl Service;
};

void RunPasses(benchmark::State& State, FPlayTimeLimitImpl& Service, int64_t Count)
{
    if (Service.Users.Num() != Count)
    {
        State.SkipWithError("not every user was registered");
        return;
    }
    for (auto _ : State)
    {
        Service.LastTickTime = 0.0;
        Service.Tick(FrameTime);
    }
}

void LedgerPass(benchmark::State& State, int64_t Count)
{
    FLedgerService Fixture(Count, 1e9);
    RunPasses(State, Fixture.Service, Count);
}

void DemoStylePass(benchmark::State& State, int64_t Count)
{
    FDemoStyleService Fixture(Count);
    RunPasses(State, Fixture.Service, Count);
}

// A frame as the host runs one: the check pass, then the core ticker, where the ledger's flush waits.
// Both sides run the same ledger; on one the flush is due every frame. The writer takes the slots at
// most every tenth of a second on both, in a thread of its own, whose time is not the game thread's.
void LedgerFrame(benchmark::State& State, int64_t Count, bool bFlushDue)
{
    FLedgerService Fixture(Count, bFlushDue ? 0.0 : 1e9);
    FTSTicker& Ticker = FTSTicker::GetCoreTicker();
    for (auto _ : State)
    {
        Fixture.Service.LastTickTime = 0.0;
        Fixture.Service.Tick(FrameTime);
        Ticker.Tick(FrameTime);
    }
}
} // namespace

void RegisterLedgerRows()
{
    for (const int64_t Count : {1, 4, 64, 256})
    {
        AddRow(
            "check pass per user, ledger record vs demo record, N=" + std::to_string(Count), 1.5, Count,
            [Count](benchmark::State& State) { LedgerPass(State, Count); },
            [Count](benchmark::State& State) { DemoStylePass(State, Count); });
    }
    for (const int64_t Count : {4, 64})
    {
        AddRow(
            "ledger frame, flush due vs none, N=" + std::to_string(Count), 1.2, 1,
            [Count](benchmark::State& State) { LedgerFrame(State, Count, true); },
            [Count](benchmark::State& State) { LedgerFrame(State, Count, false); });
    }
}
