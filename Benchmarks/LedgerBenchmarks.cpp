// The ledger's rows: the check pass over ledger records beside the same pass over demo-style
// records, a second of frames with its flush beside the same second without one (the writer
// thread's work included), and the game thread's share of taking a flush's answers.
#include "BenchmarkRow.h"
#include "DemoStyleRecord.h"
#include "Online/UniqueNetIdString.h"
#include "PlayTimeLedger.h"
#include "PlayTimeLimitImpl.h"
#include "StdLedgerRecord.h"
#include "Store/LedgerStore.h"
#include "Store/LedgerStoreSeam.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <time.h>
#include <vector>

namespace
{
constexpr float FrameTime = 0.016f;
constexpr int FramesPerSecond = 60;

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

// The calling thread's CPU time.
double ThreadCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

// The ledger's own store for the settings, watched: it counts the users it answered, each of which
// the writer hands to a record, and while Marked it adds MarkSeconds to each answer's day, so the
// benchmark can see the records apply answers. While Holding, a flush waits on entry until Release,
// so the answers of the flush before it stay where the records find them and nothing else comes.
class FWatchedStore : public ILedgerStore
{
public:
    static constexpr double MarkSeconds = 1e6;

    explicit FWatchedStore(const TSharedRef<ILedgerStore>& InInner) : Inner(InInner) {}

    bool Open(FString& OutError) override { return Inner->Open(OutError); }
    bool IsOpen() const override { return Inner->IsOpen(); }
    void Close() override { Inner->Close(); }
    bool Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
               TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError) override
    {
        const double WriterSeconds = ThreadCpuSeconds();
        {
            std::unique_lock<std::mutex> Lock(Mutex);
            ++Entered;
            WriterSecondsAtEntry = WriterSeconds;
            bHeld = bHolding;
            Changed.notify_all();
            Changed.wait(Lock, [this] { return !bHolding || bReleased; });
            bHeld = false;
            bReleased = false;
        }
        const bool bFlushed = Inner->Flush(Batch, Reads, OutSnapshots, OutError);
        if (bMarked.load(std::memory_order_relaxed))
        {
            for (FLedgerUserSnapshot& Snapshot : OutSnapshots)
            {
                Snapshot.Requested.PlayedSeconds += MarkSeconds;
            }
        }
        Answers.fetch_add(bFlushed ? Reads.Num() : 0, std::memory_order_relaxed);
        const std::lock_guard<std::mutex> Lock(Mutex);
        ++Finished;
        Changed.notify_all();
        return bFlushed;
    }
    bool ReadHistory(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                     TArray<FPlayTimeLedgerTitleDay>& OutTitles, FString& OutError) override
    {
        return Inner->ReadHistory(UserKey, NumDays, OutDays, OutTitles, OutError);
    }
    FString Describe() const override { return Inner->Describe(); }
    void SetAbortFlag(const std::atomic<bool>* Flag) override { Inner->SetAbortFlag(Flag); }
    void SetTitle(const FString& Title) override { Inner->SetTitle(Title); }

    // Holds every flush from now on, then asks for one (Request) and waits until the writer is held
    // in it: a flush that Request set going cannot slip past before the hold is up.
    template <typename RequestType> void HoldNext(RequestType&& Request)
    {
        {
            const std::lock_guard<std::mutex> Lock(Mutex);
            bHolding = true;
        }
        Request();
        std::unique_lock<std::mutex> Lock(Mutex);
        Changed.wait(Lock, [this] { return bHeld; });
    }
    // Lets the held flush go and waits until the writer is held in the one after it.
    void ReleaseAndHoldNext()
    {
        std::unique_lock<std::mutex> Lock(Mutex);
        const int64_t Before = Entered;
        bReleased = true;
        Changed.notify_all();
        Changed.wait(Lock, [this, Before] { return Entered > Before && bHeld; });
    }
    int64_t GetEntered()
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        return Entered;
    }
    // Waits until the writer entered its flush number Count; answers the writer thread's CPU seconds
    // at that moment, or a negative number after a few seconds without.
    double WaitForEntry(int64_t Count)
    {
        std::unique_lock<std::mutex> Lock(Mutex);
        const bool bEntered = Changed.wait_for(Lock, std::chrono::seconds(5), [&] { return Entered >= Count; });
        return bEntered ? WriterSecondsAtEntry : -1.0;
    }
    int64_t GetFinished()
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        return Finished;
    }
    // Waits, without spinning, until the writer finished its store call number Count; false after a
    // few seconds without.
    bool WaitForFinish(int64_t Count)
    {
        std::unique_lock<std::mutex> Lock(Mutex);
        return Changed.wait_for(Lock, std::chrono::seconds(5), [&] { return Finished >= Count; });
    }
    void StopHolding()
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        bHolding = false;
        Changed.notify_all();
    }

    std::atomic<int64_t> Answers{0};
    std::atomic<bool> bMarked{false};

private:
    std::mutex Mutex;
    std::condition_variable Changed;
    int64_t Entered = 0;
    int64_t Finished = 0;
    double WriterSecondsAtEntry = 0.0;
    bool bHolding = false;
    // A flush waits at the entry.
    bool bHeld = false;
    bool bReleased = false;

    TSharedRef<ILedgerStore> Inner;
};

// A service whose records are the ledger's, counted into an in-memory store.
struct FLedgerService
{
    FLedgerService(int64_t Count, double FlushIntervalSeconds)
        : Store(MakeShared<FWatchedStore>(FLedgerStoreSeam::MakeStore(BenchSettings(FlushIntervalSeconds)))),
          Ledger((FLedgerStoreSeam::UseForNextLedger(Store),
                  std::make_unique<FPlayTimeLedger>(Service, BenchSettings(FlushIntervalSeconds))))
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
    TSharedRef<FWatchedStore> Store;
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

// Records that do the ledger's counting and calendar work with the standard library, set up as
// BenchSettings and the default tiers set up the ledger's.
struct FStdLedgerService
{
    explicit FStdLedgerService(int64_t Count)
    {
        AddDefaultTiers(Service);
        const FPlayTimeLedgerSettings Settings = BenchSettings(1e9);
        Setup.DailyMinutes =
            Settings.DailyMinutes ? std::optional<int32>(Settings.DailyMinutes.GetValue()) : std::nullopt;
        Setup.IdleTimeoutSeconds = Settings.IdleTimeoutSeconds;
        Setup.MaxCountedGapSeconds = Settings.MaxCountedGapSeconds;
        Setup.WindowWarningMinutes = Settings.WindowWarningMinutes;
        Setup.bRequestExitWhenSpent = Settings.bRequestExitWhenSpent;
        for (const FPlayTimeLimitConfigEntry& Tier : Service.ConfigEntries)
        {
            Setup.Tiers.push_back(FStdTier{Tier.ThresholdMinutes, Tier.RewardRate});
        }
        Service.OnRequestCreateUser.BindLambda([this](const FUniqueNetId& Id) {
            return NewStdLedgerUser(FUniqueNetIdString::Create(Id.ToString()), Setup);
        });
        for (int64_t Index = 0; Index < Count; ++Index)
        {
            Service.RegisterUser(*MakePlayerId(Index));
        }
    }
    ~FStdLedgerService() { Service.Shutdown(); }

    FStdLedgerSetup Setup;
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

void StdLedgerPass(benchmark::State& State, int64_t Count)
{
    FStdLedgerService Fixture(Count);
    RunPasses(State, Fixture.Service, Count);
}

// Waits until the writer has answered nothing for a while: a registration's flush may still be
// on its way when the last record starts.
void WaitForQuietWriter(const FWatchedStore& Store)
{
    int64_t Seen = Store.Answers.load();
    for (int Quiet = 0; Quiet < 5;)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int64_t Now = Store.Answers.load();
        Quiet = Now == Seen ? Quiet + 1 : 0;
        Seen = Now;
    }
}

// Frames, each asking for a flush, until every record has shown a marked answer, or two seconds of
// real time.
bool RecordsApplyAnswers(FLedgerService& Fixture, FTSTicker& Ticker, const FUniqueNetId& AnyUser)
{
    const TArray<FPlayTimeLedgerUser*>& Records = Fixture.Ledger->GetUsers();
    std::vector<bool> bSeen(static_cast<size_t>(Records.Num()), false);
    int32 NumSeen = 0;
    Fixture.Store->bMarked.store(true);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (NumSeen < Records.Num() && std::chrono::steady_clock::now() < Deadline)
    {
        Fixture.Service.LastTickTime = 0.0;
        Fixture.Service.Tick(FrameTime);
        Fixture.Ledger->Refresh(AnyUser);
        Ticker.Tick(FrameTime);
        for (int32 Index = 0; Index < Records.Num(); ++Index)
        {
            if (!bSeen[Index] && Records[Index]->GetPlayedSecondsToday() >= FWatchedStore::MarkSeconds)
            {
                bSeen[Index] = true;
                ++NumSeen;
            }
        }
    }
    Fixture.Store->bMarked.store(false);
    return NumSeen == Records.Num();
}

// A second of play at 60 frames a second with the flush the ledger sends in it (asked for at its
// first frame, as at the INI's shortest interval), the writer thread's work for it included: the
// row's clock is the process's CPU time, and each second ends by waiting, without spinning, until
// the writer is done with its store call. The records take its answers in the next second's frames.
// On the other side no flush is sent.
void LedgerSecondWithFlush(benchmark::State& State, int64_t Count, bool bFlush)
{
    FLedgerService Fixture(Count, 1e9);
    FTSTicker& Ticker = FTSTicker::GetCoreTicker();
    const FUniqueNetIdRef AnyUser = MakePlayerId(0);
    WaitForQuietWriter(*Fixture.Store);
    const int64_t AnswersBefore = Fixture.Store->Answers.load();
    for (auto _ : State)
    {
        const int64_t Finished = Fixture.Store->GetFinished();
        for (int Frame = 0; Frame < FramesPerSecond; ++Frame)
        {
            Fixture.Service.LastTickTime = 0.0;
            Fixture.Service.Tick(FrameTime);
            if (bFlush && Frame == 0)
            {
                Fixture.Ledger->Refresh(*AnyUser);
            }
            Ticker.Tick(FrameTime);
        }
        if (bFlush && !Fixture.Store->WaitForFinish(Finished + 1))
        {
            State.SkipWithError("the writer did not flush");
            return;
        }
    }
    const int64_t Answers = Fixture.Store->Answers.load() - AnswersBefore;
    if (bFlush ? Answers < Count * static_cast<int64_t>(State.iterations()) : Answers != 0)
    {
        State.SkipWithError("the writer did not answer every record once a second, or answered unasked");
    }
    else if (bFlush && !RecordsApplyAnswers(Fixture, Ticker, *AnyUser))
    {
        State.SkipWithError("a record did not apply the writer's answers");
    }
}
// A second of play at 60 frames a second, the fastest the INI lets the ledger flush: one flush's
// answers are waiting for every record when the second starts, and the first frame takes them; on
// the other side none come. Between seconds (not timed) the writer sends the next flush and is held
// in the store, so its answers wait for the next second and nothing arrives while it is timed.
void LedgerSecond(benchmark::State& State, int64_t Count, bool bAnswered)
{
    FLedgerService Fixture(Count, 1e9);
    FTSTicker& Ticker = FTSTicker::GetCoreTicker();
    const FUniqueNetIdRef AnyUser = MakePlayerId(0);
    WaitForQuietWriter(*Fixture.Store);
    const int64_t AnswersBefore = Fixture.Store->Answers.load();
    if (bAnswered)
    {
        Fixture.Store->HoldNext([&] { Fixture.Ledger->Refresh(*AnyUser); });
    }
    for (auto _ : State)
    {
        State.PauseTiming();
        if (bAnswered)
        {
            // The held flush answers; the one asked for now is held in turn.
            Fixture.Ledger->Refresh(*AnyUser);
            Fixture.Store->ReleaseAndHoldNext();
        }
        // Both sides start each second from a sleep, as a game thread does after waiting for the
        // display: otherwise only this side would come back to caches its wait for the writer left cold.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        State.ResumeTiming();
        for (int Frame = 0; Frame < FramesPerSecond; ++Frame)
        {
            Fixture.Service.LastTickTime = 0.0;
            Fixture.Service.Tick(FrameTime);
            Ticker.Tick(FrameTime);
        }
    }
    Fixture.Store->StopHolding();
    const int64_t Answers = Fixture.Store->Answers.load() - AnswersBefore;
    // Each second's answers came from the flush before it: one per record and second.
    if (bAnswered ? Answers < Count * static_cast<int64_t>(State.iterations()) : Answers != 0)
    {
        State.SkipWithError("the records did not get one answer every second");
    }
}
// The writer thread's CPU time per user of a flush of every user, each with a stretch counted: from
// the writer's entry into one flush's store call to its entry into the next, so each iteration holds
// one whole flush (what comes after the store's call, and what comes before the next).
void WriterCpuPerUser(benchmark::State& State, int64_t Count, int32_t Flushes)
{
    FLedgerService Fixture(Count, 1e9);
    WaitForQuietWriter(*Fixture.Store);
    const FUniqueNetIdRef AnyUser = MakePlayerId(0);
    const auto FlushEveryone = [&] {
        Fixture.Service.LastTickTime = 0.0;
        Fixture.Service.Tick(FrameTime);
        const int64_t Entered = Fixture.Store->GetEntered();
        Fixture.Ledger->Refresh(*AnyUser);
        return Fixture.Store->WaitForEntry(Entered + 1);
    };
    for (auto _ : State)
    {
        const double First = FlushEveryone();
        double Last = First;
        for (int32_t Flush = 0; Flush < Flushes && Last >= 0.0; ++Flush)
        {
            Last = FlushEveryone();
        }
        if (First < 0.0 || Last < 0.0)
        {
            State.SkipWithError("the writer did not flush");
            return;
        }
        State.SetIterationTime(Last - First);
    }
    State.counters["Items"] = static_cast<double>(Count * Flushes);
}

enum class ERecords
{
    Module,
    Ledger,
};

// Count users' ids, made before the clock starts.
std::vector<FUniqueNetIdRef> MakePlayerIds(int64_t Count)
{
    std::vector<FUniqueNetIdRef> Ids;
    for (int64_t Index = 0; Index < Count; ++Index)
    {
        Ids.push_back(MakePlayerId(Index));
    }
    return Ids;
}

// A service with the ledger's records or the demo game's, none registered yet.
struct FScaleService
{
    explicit FScaleService(ERecords Records)
    {
        AddDefaultTiers(Service);
        if (Records == ERecords::Ledger)
        {
            Ledger = std::make_unique<FPlayTimeLedger>(Service, BenchSettings(1e9));
            Service.OnRequestCreateUser.BindRaw(Ledger.get(), &FPlayTimeLedger::CreateUserRecord);
        }
        else
        {
            Service.OnRequestCreateUser.BindLambda(
                [](const FUniqueNetId& Id) { return NewDemoStyleUser(FUniqueNetIdString::Create(Id.ToString())); });
        }
    }
    ~FScaleService()
    {
        Ledger.reset();
        Service.Shutdown();
    }

    FPlayTimeLimitImpl Service;
    std::unique_ptr<FPlayTimeLedger> Ledger;
};

enum class EScaleStep
{
    Register,
    Unregister,
    ShutDown,
};

// The real time of one step over Count users, per user: registering them all (a ledger record waits
// for its user's read), unregistering them all in registration order, or the ledger's shut-down with
// them all registered (which unregisters them and writes what they counted).
void ScaleStep(benchmark::State& State, ERecords Records, EScaleStep Step, int64_t Count, int32_t Rounds)
{
    const std::vector<FUniqueNetIdRef> Ids = MakePlayerIds(Count);
    for (auto _ : State)
    {
        double Seconds = 0.0;
        for (int32_t Round = 0; Round < Rounds; ++Round)
        {
            FScaleService Fixture(Records);
            const auto Start = std::chrono::steady_clock::now();
            for (const FUniqueNetIdRef& Id : Ids)
            {
                Fixture.Service.RegisterUser(*Id);
            }
            if (Step != EScaleStep::Register)
            {
                Fixture.Service.LastTickTime = 0.0;
                Fixture.Service.Tick(FrameTime);
            }
            const auto Registered = std::chrono::steady_clock::now();
            if (Step == EScaleStep::Unregister)
            {
                for (const FUniqueNetIdRef& Id : Ids)
                {
                    Fixture.Service.UnregisterUser(*Id);
                }
            }
            else if (Step == EScaleStep::ShutDown)
            {
                Fixture.Ledger->Shutdown();
            }
            const auto Done = std::chrono::steady_clock::now();
            const bool bAllRegistered =
                Step == EScaleStep::Register ? Fixture.Service.Users.Num() == Count : Fixture.Service.Users.IsEmpty();
            if (!bAllRegistered)
            {
                State.SkipWithError("not every user was registered, or not every one left");
                return;
            }
            Seconds +=
                std::chrono::duration<double>(Step == EScaleStep::Register ? Registered - Start : Done - Registered)
                    .count();
        }
        State.SetIterationTime(Seconds);
    }
    State.counters["Items"] = static_cast<double>(Count * Rounds);
}
} // namespace

void RegisterLedgerScaleRows()
{
    // Each pair: the cost per user at 10,000 users against the cost per user at 100, the smaller run
    // done as many times as makes as many users. One iteration each, repeated three times: each
    // already holds 10,000 users' work.
    constexpr int64_t Many = 10000;
    constexpr int64_t Few = 100;
    constexpr int32_t Rounds = static_cast<int32_t>(Many / Few);
    constexpr int32_t Repetitions = 3;
    AddRow(
        "writer CPU per user of a flush, 10,000 users vs 100", 1.5, 1,
        [](benchmark::State& State) { WriterCpuPerUser(State, Many, 2); },
        [](benchmark::State& State) { WriterCpuPerUser(State, Few, 2 * Rounds); }, ERowClock::Manual, Repetitions, 1);
    const struct
    {
        const char* Name;
        ERecords Records;
        EScaleStep Step;
    } Steps[] = {
        {"registration per user, demo records", ERecords::Module, EScaleStep::Register},
        {"registration per user, ledger records", ERecords::Ledger, EScaleStep::Register},
        {"unregistration per user, demo records", ERecords::Module, EScaleStep::Unregister},
        {"unregistration per user, ledger records", ERecords::Ledger, EScaleStep::Unregister},
        {"ledger shut-down per user", ERecords::Ledger, EScaleStep::ShutDown},
    };
    for (const auto& Step : Steps)
    {
        AddRow(
            std::string(Step.Name) + ", 10,000 users vs 100", 1.5, 1,
            [Step](benchmark::State& State) { ScaleStep(State, Step.Records, Step.Step, Many, 1); },
            [Step](benchmark::State& State) { ScaleStep(State, Step.Records, Step.Step, Few, Rounds); },
            ERowClock::Manual, Repetitions, 1);
    }
}

void RegisterLedgerRows()
{
    for (const int64_t Count : {1, 4, 64, 256})
    {
        AddRow(
            "check pass per user, ledger record vs demo record, N=" + std::to_string(Count), 1.5, Count,
            [Count](benchmark::State& State) { LedgerPass(State, Count); },
            [Count](benchmark::State& State) { DemoStylePass(State, Count); });
    }
    for (const int64_t Count : {1, 4, 64, 256})
    {
        AddRow(
            "check pass per user, ledger record vs standard-library record, N=" + std::to_string(Count), 1.3, Count,
            [Count](benchmark::State& State) { LedgerPass(State, Count); },
            [Count](benchmark::State& State) { StdLedgerPass(State, Count); });
    }
    for (const int64_t Count : {4, 64})
    {
        AddRow(
            "ledger frame, a second of 60 with its flush and the writer's work vs none, N=" + std::to_string(Count),
            1.2, FramesPerSecond, [Count](benchmark::State& State) { LedgerSecondWithFlush(State, Count, true); },
            [Count](benchmark::State& State) { LedgerSecondWithFlush(State, Count, false); }, ERowClock::Process);
    }
    for (const int64_t Count : {4, 64})
    {
        AddRow(
            "ledger frame, a second of 60 with one flush answered vs none, N=" + std::to_string(Count), 1.2,
            FramesPerSecond, [Count](benchmark::State& State) { LedgerSecond(State, Count, true); },
            [Count](benchmark::State& State) { LedgerSecond(State, Count, false); });
    }
}
