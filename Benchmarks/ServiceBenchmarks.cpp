// The service's rows: Tick on an idle frame, the check pass, the lookup by id and one warning from
// pass to reschedule, each beside FBaselinePlayTime doing the same work.
#include "BaselinePlayTime.h"
#include "BenchmarkBodies.h"
#include "BenchmarkRow.h"
#include "Online/UniqueNetIdString.h"
#include "PlayTimeLimitImpl.h"

#include <map>

namespace
{
constexpr float FrameTime = 0.016f;
// Forty characters: longer than any small-string buffer, so every copy allocates on both sides.
constexpr const char16_t* WarningText = u"Time to take a break: three hours played";
constexpr int32 WarnedSubscribers = 4;

FUniqueNetIdRef MakePlayerId(int64_t Index)
{
    return FUniqueNetIdString::Create(FString::Printf(TEXT("Player-%05d"), static_cast<int32>(Index)));
}

// A limited record whose rate stays put and whose reminder is an hour away: passes call its three
// operations and never warn.
FBenchUserSetup QuietSetup()
{
    return FBenchUserSetup{};
}

// A limited record whose rate changes on every pass, so every pass warns about it.
FBenchUserSetup WarnedSetup()
{
    FBenchUserSetup Setup;
    Setup.Minutes = 200;
    Setup.Rate = 1.0f;
    Setup.bAlternateRate = true;
    Setup.AlternateRate = 0.5f;
    Setup.WarningText = WarningText;
    return Setup;
}

struct FOurService
{
    explicit FOurService(int64_t Count, const FBenchUserSetup& InSetup) : Setup(InSetup)
    {
        Service.OnRequestCreateUser.BindLambda(
            [this](const FUniqueNetId& Id) { return NewBenchUser(FUniqueNetIdString::Create(Id.ToString()), Setup); });
        for (int64_t Index = 0; Index < Count; ++Index)
        {
            Service.RegisterUser(*MakePlayerId(Index));
        }
    }
    ~FOurService() { Service.Shutdown(); }

    FBenchUserSetup Setup;
    FPlayTimeLimitImpl Service;
};

struct FBaselineService
{
    explicit FBaselineService(int64_t Count, const FBenchUserSetup& Setup)
    {
        for (int64_t Index = 0; Index < Count; ++Index)
        {
            Service.AddUser(MakeBaselineUser(MakePlayerId(Index), Setup));
        }
    }

    FBaselinePlayTime Service;
};

// Registering is quadratic (each registration looks the id up first), so each size is built once and
// kept for the whole run.
FOurService& QuietOurs(int64_t Count)
{
    static std::map<int64_t, std::unique_ptr<FOurService>> Cache;
    std::unique_ptr<FOurService>& Slot = Cache[Count];
    if (!Slot)
    {
        Slot = std::make_unique<FOurService>(Count, QuietSetup());
    }
    return *Slot;
}

FBaselineService& QuietBaseline(int64_t Count)
{
    static std::map<int64_t, std::unique_ptr<FBaselineService>> Cache;
    std::unique_ptr<FBaselineService>& Slot = Cache[Count];
    if (!Slot)
    {
        Slot = std::make_unique<FBaselineService>(Count, QuietSetup());
    }
    return *Slot;
}

void OursTickNoUsers(benchmark::State& State)
{
    FPlayTimeLimitImpl Service;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Service.Tick(FrameTime));
    }
}

void BaselineTickNoUsers(benchmark::State& State)
{
    FBaselinePlayTime Service;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Service.Tick(FrameTime));
    }
}

void OursTickNoPassDue(benchmark::State& State)
{
    FPlayTimeLimitImpl& Service = QuietOurs(1).Service;
    // A pass now; the loop then stays within the second that follows it.
    Service.LastTickTime = 0.0;
    Service.Tick(FrameTime);
    const int64 TicksBefore = GetBenchTicks(*Service.Users[0]);
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Service.Tick(FrameTime));
    }
    if (GetBenchTicks(*Service.Users[0]) != TicksBefore)
    {
        State.SkipWithError("a pass ran: the loop took longer than a second");
    }
}

void BaselineClockRead(benchmark::State& State)
{
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(ReadMonotonicSeconds());
    }
}

void OursPass(benchmark::State& State, int64_t Count)
{
    FPlayTimeLimitImpl& Service = QuietOurs(Count).Service;
    const int64 TicksBefore = GetBenchTicks(*Service.Users[0]);
    for (auto _ : State)
    {
        Service.LastTickTime = 0.0;
        Service.Tick(FrameTime);
    }
    if (GetBenchTicks(*Service.Users[0]) - TicksBefore != static_cast<int64>(State.iterations()) ||
        GetBenchWarnings(*Service.Users[0]) != 0)
    {
        State.SkipWithError("the pass did not call every record exactly once, or warned");
    }
}

void BaselinePass(benchmark::State& State, int64_t Count)
{
    FBaselinePlayTime& Service = QuietBaseline(Count).Service;
    const int64 TicksBefore = GetBaselineTicks(*Service.Users[0]);
    for (auto _ : State)
    {
        Service.LastTickTime = 0.0;
        Service.Tick(FrameTime);
    }
    if (GetBaselineTicks(*Service.Users[0]) - TicksBefore != static_cast<int64>(State.iterations()))
    {
        State.SkipWithError("the pass did not call every record exactly once");
    }
}

// The id asked for is an equal id of its own, the last one registered, so the lookup walks every entry.
void OursLookup(benchmark::State& State, int64_t Count)
{
    FPlayTimeLimitImpl& Service = QuietOurs(Count).Service;
    const FUniqueNetIdRef Query = MakePlayerId(Count - 1);
    bool bAllFound = true;
    for (auto _ : State)
    {
        const bool bLimited = Service.HasTimeLimit(*Query);
        benchmark::DoNotOptimize(bLimited);
        bAllFound &= bLimited;
    }
    if (!bAllFound)
    {
        State.SkipWithError("the last user was not found");
    }
}

void BaselineLookup(benchmark::State& State, int64_t Count, bool bHoldIds)
{
    const FBaselinePlayTime& Service = QuietBaseline(Count).Service;
    const FUniqueNetIdRef Query = MakePlayerId(Count - 1);
    bool bAllFound = true;
    for (auto _ : State)
    {
        const bool bLimited = bHoldIds ? Service.HasTimeLimitHoldingIds(*Query) : Service.HasTimeLimit(*Query);
        benchmark::DoNotOptimize(bLimited);
        bAllFound &= bLimited;
    }
    if (!bAllFound)
    {
        State.SkipWithError("the last user was not found");
    }
}

void OursWarning(benchmark::State& State)
{
    FOurService Fixture(1, WarnedSetup());
    FPlayTimeLimitImpl& Service = Fixture.Service;
    FWarningSink Sink;
    for (int32 Index = 0; Index < WarnedSubscribers; ++Index)
    {
        SubscribeBench(Service.GetWarnUserPlayTimeDelegate(), Sink);
    }
    for (auto _ : State)
    {
        Service.LastTickTime = 0.0;
        Service.Tick(FrameTime);
    }
    if (Sink.Calls != WarnedSubscribers * static_cast<int64>(State.iterations()) ||
        GetBenchWarnings(*Service.Users[0]) != static_cast<int64>(State.iterations()))
    {
        State.SkipWithError("not every pass warned every subscriber");
    }
}

void BaselineWarning(benchmark::State& State)
{
    FBaselineService Fixture(1, WarnedSetup());
    FBaselinePlayTime& Service = Fixture.Service;
    FWarningSink Sink;
    for (int32 Index = 0; Index < WarnedSubscribers; ++Index)
    {
        Service.WarnSubscribers.push_back(MakeBaselineTextSubscriber(Sink));
    }
    for (auto _ : State)
    {
        Service.LastTickTime = 0.0;
        Service.Tick(FrameTime);
    }
    if (Sink.Calls != WarnedSubscribers * static_cast<int64>(State.iterations()))
    {
        State.SkipWithError("not every pass warned every subscriber");
    }
}
} // namespace

void RegisterServiceRows()
{
    AddRow("Tick, no users", 1.2, 1, OursTickNoUsers, BaselineTickNoUsers);
    AddRow("Tick, users, no pass due", 1.2, 1, OursTickNoPassDue, BaselineClockRead);
    // Goals for the sizes the budget names; the others show that the cost per user stays flat.
    const struct
    {
        int64_t Count;
        bool bHasGoal;
    } Sizes[] = {{1, true},    {4, true},    {16, false},   {64, true},
                 {256, false}, {1024, true}, {4096, false}, {10000, false}};
    for (const auto& Size : Sizes)
    {
        const int64_t Count = Size.Count;
        AddRow(
            "check pass per user, N=" + std::to_string(Count), Size.bHasGoal ? 1.5 : 0.0, Count,
            [Count](benchmark::State& State) { OursPass(State, Count); },
            [Count](benchmark::State& State) { BaselinePass(State, Count); });
    }
    for (const auto& Size : Sizes)
    {
        const int64_t Count = Size.Count;
        AddRow(
            "HasTimeLimit per entry, N=" + std::to_string(Count), Size.bHasGoal ? 1.3 : 0.0, Count,
            [Count](benchmark::State& State) { OursLookup(State, Count); },
            [Count](benchmark::State& State) { BaselineLookup(State, Count, false); });
    }
    // The service must hold a strong reference to each registered id while it compares; this row
    // shows what that reference costs, against a scan that holds one too.
    AddRow(
        "HasTimeLimit per entry, N=1024, both hold each id", 0.0, 1024,
        [](benchmark::State& State) { OursLookup(State, 1024); },
        [](benchmark::State& State) { BaselineLookup(State, 1024, true); });
    AddRow("one warning end to end", 1.3, 1, OursWarning, BaselineWarning);
}
