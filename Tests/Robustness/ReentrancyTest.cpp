// Every re-entrant call that the service and the platform under it must survive, in one table: what
// runs, from where, and what the state is afterwards. Rows with "Elsewhere" are run by the test they
// name (their fixtures fit them better there); every other row runs here. Under the asan preset a
// row passes only when the walk also ends without a sanitizer report.
//
// The rig: three users registered in this order. Ann is limited and her rate changes (warned first),
// Bob is limited with a reminder due (warned second), Cid has no limit. Subscriber S0 logs every
// warning, S1 is the one a row may add. The pass is driven by the core ticker, as in the engine.
#include "PlayTimeLimit/PlayTimeLimitTestSupport.h"

#include <string>
#include <utility>

namespace
{
enum class EDrive : uint8
{
    CorePass,      // one core-ticker Tick, which runs the service's pass
    CorePassTwice, // two, two seconds apart
    NotifyNow,     // Service.NotifyNow()
    Dump,          // Service.DumpState()
    GameExitTwice, // Service.GameExitByRequest(), twice
};

// Where the row's action runs: the first time that point is reached for Ann (or for E1).
enum class EHook : uint8
{
    None,
    WarningSubscriber,  // S0, inside the broadcast of Ann's warning
    RecordTick,         // Ann's Tick, in the pass
    RecordOnWarned,     // Ann's OnWarned, after her broadcast
    RecordSchedule,     // Ann's SetNextNotificationTime, in NotifyNow's walk
    RecordPlayTime,     // Ann's GetPlayTimeMinutes, in the dump's walk
    GameExitSubscriber, // E1 of E0, E1, E2 (called E2, E1, E0)
    CoreTickerCallback, // a core-ticker callback added before the service's registration
};

enum class EAction : uint8
{
    None,
    UnregisterSelf,
    UnregisterOther, // Bob
    UnregisterAll,
    RegisterNew, // Dan, no limit
    NotifyNow,
    DumpState,
    Subscribe,   // adds S1 to the warning delegate
    Unsubscribe, // S0 removes itself
    Shutdown,
    RecurseTenDeep,             // the subscriber broadcasts its own delegate again, ten deep in all
    DropServiceTickerAndAddOne, // removes the registration whose Tick is running, adds a new callback
};

struct FReentrancyCase
{
    const char* Name;
    const char* Elsewhere = nullptr;
    EDrive Drive = EDrive::CorePass;
    EHook Hook = EHook::None;
    EAction Action = EAction::None;
    // Names, in call order: the walk's visits (Tick in a pass, SetNextNotificationTime in NotifyNow,
    // GetPlayTimeMinutes in a dump), S0's and S1's warnings, the records' OnWarned, the registry after.
    const char* Visits = "";
    const char* Warnings = "";
    const char* LateWarnings = "";
    const char* Warned = "";
    const char* UsersAfter = "Ann,Bob,Cid";
    int32 DumpLines = 0;
    bool bServiceTickerAfter = true;
    // Game-exit subscribers called, one string per broadcast.
    const char* GameExitFirst = "";
    const char* GameExitSecond = "";
    int32 AddedTickerCalls = 0;
};

const FReentrancyCase Cases[] = {
    // During a check pass: what a warning subscriber may do.
    {.Name = "pass: a subscriber unregisters the warned user",
     .Elsewhere = "CheckPassTest.SubscribersMayChangeTheRegistryDuringAPass"},
    {.Name = "pass: a subscriber unregisters another user",
     .Elsewhere = "CheckPassTest.SubscribersMayChangeTheRegistryDuringAPass"},
    {.Name = "pass: a subscriber unregisters every user",
     .Elsewhere = "CheckPassTest.SubscribersMayChangeTheRegistryDuringAPass"},
    {.Name = "pass: a subscriber registers a new user",
     .Elsewhere = "CheckPassTest.SubscribersMayChangeTheRegistryDuringAPass"},
    {.Name = "pass: a subscriber calls NotifyNow",
     .Elsewhere = "CheckPassTest.NotifyNowFromASubscriberDoesNotBringTheNextPassForward"},
    {.Name = "pass: a subscriber calls DumpState",
     .Hook = EHook::WarningSubscriber,
     .Action = EAction::DumpState,
     .Visits = "Ann,Bob,Cid",
     .Warnings = "Ann,Bob",
     .Warned = "Ann,Bob",
     .DumpLines = 2 + 3 * 6},
    {.Name = "pass: a subscriber subscribes another, which hears the next warning only",
     .Hook = EHook::WarningSubscriber,
     .Action = EAction::Subscribe,
     .Visits = "Ann,Bob,Cid",
     .Warnings = "Ann,Bob",
     .LateWarnings = "Bob",
     .Warned = "Ann,Bob"},
    {.Name = "pass: a subscriber removes itself; the pass still warns Bob",
     .Hook = EHook::WarningSubscriber,
     .Action = EAction::Unsubscribe,
     .Visits = "Ann,Bob,Cid",
     .Warnings = "Ann",
     .Warned = "Ann,Bob"},
    {.Name = "pass: a subscriber shuts the service down; the walk ends at once",
     .Hook = EHook::WarningSubscriber,
     .Action = EAction::Shutdown,
     .Visits = "Ann",
     .Warnings = "Ann",
     .Warned = "Ann",
     .UsersAfter = "",
     .bServiceTickerAfter = false},
    {.Name = "pass: a subscriber broadcasts the warning again, ten deep, with the service's copies",
     .Hook = EHook::WarningSubscriber,
     .Action = EAction::RecurseTenDeep,
     .Visits = "Ann,Bob,Cid",
     .Warnings = "Ann,Ann,Ann,Ann,Ann,Ann,Ann,Ann,Ann,Ann,Bob",
     .Warned = "Ann,Bob"},
    // During a check pass: what the record's own operations may do.
    {.Name = "pass: a record's Tick unregisters itself",
     .Elsewhere = "CheckPassTest.ARecordMayUnregisterItselfFromItsTick"},
    {.Name = "pass: a record's Tick unregisters another; the one moved into its slot is visited",
     .Hook = EHook::RecordTick,
     .Action = EAction::UnregisterOther,
     .Visits = "Ann,Cid",
     .Warnings = "Ann",
     .Warned = "Ann",
     .UsersAfter = "Ann,Cid"},
    {.Name = "pass: OnWarned unregisters its own user; the one moved into the visited slot is skipped",
     .Hook = EHook::RecordOnWarned,
     .Action = EAction::UnregisterSelf,
     .Visits = "Ann,Bob",
     .Warnings = "Ann,Bob",
     .Warned = "Ann,Bob",
     .UsersAfter = "Cid,Bob"},
    {.Name = "pass: OnWarned unregisters every user",
     .Hook = EHook::RecordOnWarned,
     .Action = EAction::UnregisterAll,
     .Visits = "Ann",
     .Warnings = "Ann",
     .Warned = "Ann",
     .UsersAfter = ""},
    // The other two walks over the registry.
    {.Name = "NotifyNow: a record unregisters another while it is scheduled",
     .Drive = EDrive::NotifyNow,
     .Hook = EHook::RecordSchedule,
     .Action = EAction::UnregisterOther,
     .Visits = "Ann,Cid",
     .UsersAfter = "Ann,Cid"},
    {.Name = "NotifyNow: a record registers a new user, scheduled by its registration, not by the walk",
     .Drive = EDrive::NotifyNow,
     .Hook = EHook::RecordSchedule,
     .Action = EAction::RegisterNew,
     .Visits = "Ann,Dan,Bob,Cid",
     .UsersAfter = "Ann,Bob,Cid,Dan"},
    {.Name = "dump: a record unregisters every user; the dump ends after it",
     .Drive = EDrive::Dump,
     .Hook = EHook::RecordPlayTime,
     .Action = EAction::UnregisterAll,
     .Visits = "Ann",
     .UsersAfter = "",
     .DumpLines = 2 + 6},
    {.Name = "dump: a record registers a new user, who is not in this dump",
     .Drive = EDrive::Dump,
     .Hook = EHook::RecordPlayTime,
     .Action = EAction::RegisterNew,
     .Visits = "Ann,Dan,Bob,Cid",
     .UsersAfter = "Ann,Bob,Cid,Dan",
     .DumpLines = 2 + 3 * 6},
    // During a broadcast of a multicast delegate.
    {.Name = "broadcast: remove self, an earlier or a later one, add, clear",
     .Elsewhere = "MulticastDelegateTest.ChangesDuringABroadcastAreSeenByTheNextOne"},
    {.Name = "broadcast: recurse ten deep, a removal deferred to the outermost",
     .Elsewhere = "MulticastDelegateTest.NestedBroadcastsTenDeepDeferTheCleanUp"},
    {.Name = "broadcast: destroy the delegate from inside",
     .Elsewhere = "MulticastDelegateTest.DestroyingTheDelegateInsideItsBroadcastStopsIt"},
    {.Name = "broadcast: GameExitByRequest recursing ten deep through the service, E0 removed innermost",
     .Drive = EDrive::GameExitTwice,
     .Hook = EHook::GameExitSubscriber,
     .Action = EAction::RecurseTenDeep,
     .GameExitFirst = "E2,E1,E2,E1,E2,E1,E2,E1,E2,E1,E2,E1,E2,E1,E2,E1,E2,E1,E2,E1",
     .GameExitSecond = "E2,E1"},
    // During a core-ticker Tick.
    {.Name = "ticker: a callback removes itself", .Elsewhere = "TickerTest.ACallbackMayRemoveItself"},
    {.Name = "ticker: a callback removes another", .Elsewhere = "TickerTest.ACallbackMayRemoveOtherEntries"},
    {.Name = "ticker: a callback adds one", .Elsewhere = "TickerTest.EntriesAddedDuringATickFirstRunOnTheNext"},
    {.Name = "ticker: a callback before the service's shuts it down; no pass runs",
     .Drive = EDrive::CorePass,
     .Hook = EHook::CoreTickerCallback,
     .Action = EAction::Shutdown,
     .UsersAfter = "",
     .bServiceTickerAfter = false},
    {.Name = "ticker: a subscriber inside the service's Tick removes that very registration and adds one",
     .Drive = EDrive::CorePassTwice,
     .Hook = EHook::WarningSubscriber,
     .Action = EAction::DropServiceTickerAndAddOne,
     .Visits = "Ann,Bob,Cid",
     .Warnings = "Ann,Bob",
     .Warned = "Ann,Bob",
     .bServiceTickerAfter = false,
     .AddedTickerCalls = 1},
};

void Append(std::string& Log, const FString& Name)
{
    Log += (Log.empty() ? "" : ",") + std::string(Name.ToUtf8().Get());
}

// The dump writes at Display; the "not registered" notes of a row's action are at Log.
int32 CountDisplayLines(const FScopedLogCapture& Log)
{
    int32 Count = 0;
    for (const FLogLine& Line : Log.Lines())
    {
        Count += Line.Verbosity == ELogVerbosity::Display ? 1 : 0;
    }
    return Count;
}

class FRig;

// A record that tells the rig about each call the walks make, and lets the rig act from inside it.
class FReentrantUser : public FPlayTimeLimitUser
{
public:
    FReentrantUser(FRig& InRig, const FUniqueNetIdRef& Id, bool bInLimited, float InRate)
        : FPlayTimeLimitUser(Id, FPlayTimeLimitOptionalTime(), 1.0f), Rig(InRig), bLimited(bInLimited), Rate(InRate)
    {
        ++Live;
    }
    ~FReentrantUser() override { --Live; }

    void Tick() override;
    bool HasTimeLimit() const override { return bLimited; }
    int32 GetPlayTimeMinutes() const override;
    float GetRewardRate() const override { return Rate; }
    void SetNextNotificationTime(const FPlayTimeLimitOptionalTime& Time) override;
    void OnWarned() override;

    FRig& Rig;
    bool bLimited;
    float Rate;
    static inline int32 Live = 0;
};

class FRig
{
public:
    FRig(FPlayTimeLimitImpl& InService, FScopedTestClock& InClock, const FReentrancyCase& InCase)
        : Service(InService), Clock(InClock), Case(InCase)
    {
        Service.OnRequestCreateUser.BindLambda([this](const FUniqueNetId& Id) -> FPlayTimeLimitUser* {
            const FString Name = Id.ToString();
            const bool bLimited = Name == FString(TEXT("Ann")) || Name == FString(TEXT("Bob"));
            const float Rate = Name == FString(TEXT("Ann")) ? 0.5f : 1.0f;
            return new FReentrantUser(*this, FUniqueNetIdString::Create(Name), bLimited, Rate);
        });
        WarningHandles[0] = Service.GetWarnUserPlayTimeDelegate().AddLambda(
            [this](const FUniqueNetId& Id, int32 Minutes, const FString& Text1, const FString& Text2,
                   const FString& Text3, float Rate) {
                Append(Warnings, Id.ToString());
                if (Case.Hook == EHook::WarningSubscriber && Id.ToString() == FString(TEXT("Ann")))
                {
                    if (Case.Action == EAction::RecurseTenDeep)
                    {
                        // Every level reads the service's copies, so they must outlive the nesting.
                        EXPECT_EQ(Text1, FString(TEXT("first")));
                        if (++Depth < 10)
                        {
                            Service.GetWarnUserPlayTimeDelegate().Broadcast(Id, Minutes, Text1, Text2, Text3, Rate);
                        }
                        return;
                    }
                    Fire(FString(TEXT("Ann")));
                }
            });
        for (int32 Index = 0; Index < 3; ++Index)
        {
            GameExitHandles[Index] = Service.OnGameExitByRequest.AddLambda([this, Index] {
                GameExitCalls += (GameExitCalls.empty() ? "E" : ",E") + std::to_string(Index);
                if (Index == 1 && Case.Hook == EHook::GameExitSubscriber && !bFired)
                {
                    if (++Depth < 10)
                    {
                        Service.GameExitByRequest();
                    }
                    else
                    {
                        bFired = true;
                        EXPECT_TRUE(Service.OnGameExitByRequest.Remove(GameExitHandles[0]));
                    }
                }
            });
        }
    }

    // The first time the row's hook is reached for the acting user once the drive has begun (the
    // registrations before it call the same operations).
    void AtHook(EHook Hook, const FReentrantUser& User)
    {
        if (bDriving && Hook == Case.Hook && User.UserId->ToString() == FString(TEXT("Ann")))
        {
            Fire(User.UserId->ToString());
        }
    }

    void Fire(const FString& Acting)
    {
        if (bFired)
        {
            return;
        }
        bFired = true;
        FScopedLogCapture Quiet(FName(TEXT("LogPlayTimeLimit"))); // "not registered" notes
        switch (Case.Action)
        {
        case EAction::None:
        case EAction::RecurseTenDeep:
            break;
        case EAction::UnregisterSelf:
            Service.UnregisterUser(*MakeId(*Acting));
            break;
        case EAction::UnregisterOther:
            Service.UnregisterUser(*MakeId(TEXT("Bob")));
            break;
        case EAction::UnregisterAll:
            for (const TCHAR* Name : {TEXT("Ann"), TEXT("Bob"), TEXT("Cid"), TEXT("Dan")})
            {
                Service.UnregisterUser(*MakeId(Name));
            }
            break;
        case EAction::RegisterNew:
            Service.RegisterUser(*MakeId(TEXT("Dan")));
            break;
        case EAction::NotifyNow:
            Service.NotifyNow();
            break;
        case EAction::DumpState:
            Service.DumpState();
            DumpLines += CountDisplayLines(Quiet);
            break;
        case EAction::Subscribe:
            WarningHandles[1] = Service.GetWarnUserPlayTimeDelegate().AddLambda(
                [this](const FUniqueNetId& Id, int32, const FString&, const FString&, const FString&, float) {
                    Append(LateWarnings, Id.ToString());
                });
            break;
        case EAction::Unsubscribe:
            EXPECT_TRUE(Service.GetWarnUserPlayTimeDelegate().Remove(WarningHandles[0]));
            break;
        case EAction::Shutdown:
            Service.Shutdown();
            break;
        case EAction::DropServiceTickerAndAddOne:
            FTSTicker::RemoveTicker(Service.TickHandle);
            AddedTicker = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateLambda([this](float) {
                ++AddedTickerCalls;
                return true;
            }));
            break;
        }
    }

    FPlayTimeLimitImpl& Service;
    FScopedTestClock& Clock;
    const FReentrancyCase& Case;
    bool bFired = false;
    bool bDriving = false;
    int32 Depth = 0;
    int32 DumpLines = 0;
    int32 AddedTickerCalls = 0;
    std::string Visits;
    std::string Warnings;
    std::string LateWarnings;
    std::string Warned;
    std::string GameExitCalls;
    FDelegateHandle WarningHandles[2];
    FDelegateHandle GameExitHandles[3];
    FTSTicker::FDelegateHandle AddedTicker;
};

void FReentrantUser::Tick()
{
    if (Rig.bDriving && (Rig.Case.Drive == EDrive::CorePass || Rig.Case.Drive == EDrive::CorePassTwice))
    {
        Append(Rig.Visits, UserId->ToString());
    }
    Rig.AtHook(EHook::RecordTick, *this);
}

int32 FReentrantUser::GetPlayTimeMinutes() const
{
    if (Rig.bDriving && Rig.Case.Drive == EDrive::Dump)
    {
        Append(Rig.Visits, UserId->ToString());
    }
    Rig.AtHook(EHook::RecordPlayTime, *this);
    return 10;
}

void FReentrantUser::SetNextNotificationTime(const FPlayTimeLimitOptionalTime& Time)
{
    FPlayTimeLimitUser::SetNextNotificationTime(Time);
    if (Rig.bDriving && Rig.Case.Drive == EDrive::NotifyNow)
    {
        Append(Rig.Visits, UserId->ToString());
    }
    Rig.AtHook(EHook::RecordSchedule, *this);
}

void FReentrantUser::OnWarned()
{
    Append(Rig.Warned, UserId->ToString());
    Rig.AtHook(EHook::RecordOnWarned, *this);
}

class ReentrancyTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Service.Shutdown();
        Service.OnRequestCreateUser.Unbind();
        Service.GetWarnUserPlayTimeDelegate().Clear();
        Service.OnGameExitByRequest.Clear();
    }

    FScopedTestClock Clock;
    FPlayTimeLimitImpl Service;
};
} // namespace

TEST_F(ReentrancyTest, EveryWalkSurvivesWhatItCalls)
{
    for (const FReentrancyCase& Case : Cases)
    {
        if (Case.Elsewhere)
        {
            continue;
        }
        SCOPED_TRACE(Case.Name);
        // Each row starts from a service that never ran a pass and has only the default tiers.
        Service.LastTickTime = 0.0;
        Service.ConfigEntries.Empty();
        const int32 TickersBefore = FTSTicker::GetCoreTicker().GetNumTickers();
        FRig Rig(Service, Clock, Case);

        FTSTicker::FDelegateHandle Before;
        if (Case.Hook == EHook::CoreTickerCallback)
        {
            Before = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateLambda([&Rig](float) {
                Rig.Fire(FString(TEXT("Ann")));
                return true;
            }));
        }
        Service.Initialize();
        for (const TCHAR* Name : {TEXT("Ann"), TEXT("Bob"), TEXT("Cid")})
        {
            Service.RegisterUser(*MakeId(Name));
        }
        ASSERT_EQ(Service.Users.Num(), 3);
        Service.Users[0]->WarningText1 = TEXT("first");
        Service.Users[1]->NextNotificationTime = Clock.Get() - 1.0;

        FScopedLogCapture Dump(FName(TEXT("LogPlayTimeLimit")));
        std::string GameExitFirst;
        Rig.bDriving = true;
        switch (Case.Drive)
        {
        case EDrive::CorePass:
            FTSTicker::GetCoreTicker().Tick(0.016f);
            break;
        case EDrive::CorePassTwice:
            FTSTicker::GetCoreTicker().Tick(0.016f);
            Clock.Advance(2.0);
            FTSTicker::GetCoreTicker().Tick(0.016f);
            break;
        case EDrive::NotifyNow:
            Service.NotifyNow();
            break;
        case EDrive::Dump:
            Service.DumpState();
            break;
        case EDrive::GameExitTwice:
            Service.GameExitByRequest();
            GameExitFirst = std::exchange(Rig.GameExitCalls, std::string());
            Service.GameExitByRequest();
            break;
        }
        Rig.bDriving = false;

        std::string UsersAfter;
        for (const TSharedRef<FPlayTimeLimitUser>& User : Service.Users)
        {
            Append(UsersAfter, User->UserId->ToString());
        }
        EXPECT_EQ(Rig.Visits, Case.Visits);
        EXPECT_EQ(Rig.Warnings, Case.Warnings);
        EXPECT_EQ(Rig.LateWarnings, Case.LateWarnings);
        EXPECT_EQ(Rig.Warned, Case.Warned);
        EXPECT_EQ(UsersAfter, Case.UsersAfter);
        const int32 DumpLines = Case.Drive == EDrive::Dump ? CountDisplayLines(Dump) : Rig.DumpLines;
        EXPECT_EQ(DumpLines, Case.DumpLines);
        EXPECT_EQ(Service.TickHandle.IsValid(), Case.bServiceTickerAfter);
        EXPECT_EQ(Rig.AddedTickerCalls, Case.AddedTickerCalls);
        if (Case.Drive == EDrive::GameExitTwice)
        {
            EXPECT_EQ(GameExitFirst, Case.GameExitFirst);
            EXPECT_EQ(Rig.GameExitCalls, Case.GameExitSecond);
        }

        FTSTicker::RemoveTicker(Before);
        FTSTicker::RemoveTicker(Rig.AddedTicker);
        TearDown();
        EXPECT_EQ(FReentrantUser::Live, 0) << "every record released once";
        EXPECT_EQ(FTSTicker::GetCoreTicker().GetNumTickers(), TickersBefore);
    }
}
