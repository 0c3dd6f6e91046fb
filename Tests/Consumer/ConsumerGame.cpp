// A small game that embeds PlayTimeLimit the way the README's "Embedding without ptl-host" shows: it
// starts the core, loads the modules from the module folder, binds its record factory and a warning
// subscriber, logs one user in and plays a few frames on its own clock. It exits 0 only when the
// service warned that user, and prints the warning. "ConsumerGame ledger" binds the play-time
// ledger's records instead of its own and plays past the ledger's one-minute budget.
#include "Config/ConfigCacheIni.h"
#include "Misc/CoreLifecycle.h"
#include "Modules/ModuleManager.h"
#include "Online/OnlineSubsystem.h"
#include "PlayTimeLedger.h"
#include "PlayTimeLimitImpl.h"
#include "Ticker/Ticker.h"
#include "Time/PlatformTime.h"

#include <cstdio>
#include <cstring>

namespace
{
// The game's own clock: the service reads the time through FPlatformTime, so a game that pauses or
// steps its world gives the service that time too.
double GameSeconds = 0.0;
double ReadGameClock()
{
    return GameSeconds;
}

// A limited user who has already played three hours: the first check pass must warn.
class FConsumerUser : public FPlayTimeLimitUser
{
public:
    explicit FConsumerUser(const FUniqueNetIdRef& InUserId)
        : FPlayTimeLimitUser(InUserId, FPlayTimeLimitOptionalTime(), 1.0f)
    {
        WarningText1 = TEXT("Time for a break.");
    }
    bool HasTimeLimit() const override { return true; }
    int32 GetPlayTimeMinutes() const override { return 180; }
    float GetRewardRate() const override { return 0.5f; }
};

int32 NumWarnings = 0;

void OnWarnUserPlayTime(const FUniqueNetId& UserId, int32 PlayTimeMinutes, const FString& WarningText1,
                        const FString& WarningText2, const FString&, float RewardRate)
{
    ++NumWarnings;
    std::printf("warning: %s has played %d minutes, reward rate %.2f: %s %s\n", UserId.ToString().ToUtf8().Get(),
                PlayTimeMinutes, static_cast<double>(RewardRate), WarningText1.ToUtf8().Get(),
                WarningText2.ToUtf8().Get());
}

int Fail(const char* Reason)
{
    std::fprintf(stderr, "ConsumerGame: %s\n", Reason);
    return 1;
}

// The service's factory makes the ledger's records, or with no ledger the game's own.
void BindRecords(FPlayTimeLimitImpl& Service, const FUniqueNetIdRef& UserId, FPlayTimeLedger* Ledger)
{
    if (Ledger)
    {
        Service.OnRequestCreateUser.BindRaw(Ledger, &FPlayTimeLedger::CreateUserRecord);
        return;
    }
    Service.OnRequestCreateUser.BindLambda([UserId](const FUniqueNetId& Id) -> FPlayTimeLimitUser* {
        return Id == *UserId ? new FConsumerUser(UserId) : nullptr;
    });
}

// At 60 frames a second: two seconds (the service checks its users at most once a second), or with
// the ledger a little past its one-minute budget, the user active in every frame.
void PlayFrames(const FUniqueNetId& UserId, FPlayTimeLedger* Ledger)
{
    const int32 NumFrames = Ledger ? 65 * 60 : 120;
    for (int32 Frame = 0; Frame < NumFrames; ++Frame)
    {
        if (Ledger)
        {
            Ledger->NotifyActivity(UserId);
        }
        GameSeconds += 1.0 / 60.0;
        FTSTicker::GetCoreTicker().Tick(1.0f / 60.0f);
    }
}

int Play(FModuleManager& Modules, bool bLedger)
{
    // Load order: the identity first, since the service looks users up there; the ledger last, since
    // it is a client of the service.
    if (!Modules.LoadModule(FName(TEXT("OnlineSubsystem"))) || !Modules.LoadModule(FName(TEXT("PlayTimeLimit"))) ||
        (bLedger && !Modules.LoadModule(FName(TEXT("PlayTimeLedger")))))
    {
        return Fail("a module did not load from " PTL_CONSUMER_MODULE_DIR);
    }
    IOnlineSubsystem* Online = IOnlineSubsystem::Get();
    IOnlineIdentityPtr Identity = Online ? Online->GetIdentityInterface() : IOnlineIdentityPtr();
    if (!Identity || !Identity->Login(0, FString(TEXT("Ann"))))
    {
        return Fail("the Local identity service did not log the user in");
    }
    const FUniqueNetIdRef UserId = Identity->GetUniquePlayerId(0).ToSharedRef();

    FPlayTimeLimitImpl& Service = FPlayTimeLimitImpl::Get();
    FPlayTimeLedger* Ledger = bLedger ? FPlayTimeLedger::Get() : nullptr;
    if (bLedger && !Ledger)
    {
        return Fail("the PlayTimeLedger module runs no ledger");
    }
    BindRecords(Service, UserId, Ledger);
    const FDelegateHandle Warning = Service.GetWarnUserPlayTimeDelegate().AddStatic(&OnWarnUserPlayTime);
    Service.RegisterUser(*UserId);
    PlayFrames(*UserId, Ledger);

    // Our record's code and the subscriber live in this program: take them back before unloading.
    Service.UnregisterUser(*UserId);
    Service.GetWarnUserPlayTimeDelegate().Remove(Warning);
    Service.OnRequestCreateUser.Unbind();
    return NumWarnings > 0 ? 0 : Fail("the service never warned the user");
}
} // namespace

int main(int ArgC, char** ArgV)
{
    const bool bLedger = ArgC > 1 && std::strcmp(ArgV[1], "ledger") == 0;
    FCoreLifecycle::Init();
    if (!GConfig->LoadFile(GEngineIni, FString::FromUtf8(PTL_CONSUMER_ENGINE_INI)).bFileFound)
    {
        return Fail("cannot read " PTL_CONSUMER_ENGINE_INI);
    }
    FPlatformTime::SetSecondsSource(&ReadGameClock);
    FModuleManager& Modules = FModuleManager::Get();
    Modules.SetModuleDirectory(FString::FromUtf8(PTL_CONSUMER_MODULE_DIR));
    const int Status = Play(Modules, bLedger);
    Modules.UnloadAllModules();
    FPlatformTime::SetSecondsSource(nullptr);
    FCoreLifecycle::Exit();
    return Status;
}
