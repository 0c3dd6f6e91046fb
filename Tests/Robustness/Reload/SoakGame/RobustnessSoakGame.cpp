// The game module of the reload soak: it links PlayTimeLimit and PlayTimeLedger, so the soak binary
// itself never does and the module manager can unload the libraries for real. On each load it logs
// local users in, registers them, lets one check pass warn them all and counts the warnings; its
// shut-down hook takes back everything whose code lives in this library before the library goes.
// While the ledger runs, the records are the ledger's (a budget of 0 makes each one's rate 0.0, so
// the pass warns them too); otherwise the game's own.
#include "Modules/ModuleInterface.h"
#include "Online/OnlineIdentity.h"
#include "Online/OnlineSubsystem.h"
#include "Online/UniqueNetIdString.h"
#include "PlayTimeLedger.h"
#include "PlayTimeLimitImpl.h"
#include "Ticker/Ticker.h"

namespace
{
int32 Warnings = 0;

// Limited, and answering a rate other than the stored one, so the first pass warns it.
class FSoakUser : public FPlayTimeLimitUser
{
public:
    explicit FSoakUser(const FUniqueNetIdRef& Id) : FPlayTimeLimitUser(Id, FPlayTimeLimitOptionalTime(), 1.0f)
    {
        WarningText1 = FString(TEXT("You have played for a while"));
    }
    bool HasTimeLimit() const override { return true; }
    int32 GetPlayTimeMinutes() const override { return 200; }
    float GetRewardRate() const override { return 0.5f; }
};

class FSoakGameModule : public IModuleInterface
{
public:
    void StartupModule() override
    {
        FPlayTimeLimitImpl& Service = FPlayTimeLimitImpl::Get();
        Service.OnRequestCreateUser.BindLambda([](const FUniqueNetId& Id) -> FPlayTimeLimitUser* {
            if (FPlayTimeLedger* Ledger = FPlayTimeLedger::Get())
            {
                return Ledger->CreateUserRecord(Id);
            }
            return new FSoakUser(FUniqueNetIdString::Create(Id.ToString()));
        });
        Subscription = Service.GetWarnUserPlayTimeDelegate().AddLambda(
            [](const FUniqueNetId&, int32, const FString&, const FString&, const FString&, float) { ++Warnings; });
    }

    void ShutdownModule() override
    {
        FPlayTimeLimitImpl& Service = FPlayTimeLimitImpl::Get();
        // The records' code, the binding and the subscriber all live in this library.
        while (!Service.Users.IsEmpty())
        {
            const FUniqueNetIdRef Id = Service.Users.Last()->UserId;
            Service.UnregisterUser(*Id);
        }
        Service.GetWarnUserPlayTimeDelegate().Remove(Subscription);
        Service.OnRequestCreateUser.Unbind();
        if (IOnlineSubsystem* Local = IOnlineSubsystem::Get(FName(TEXT("Local"))))
        {
            for (int32 UserNum = 0; UserNum < MAX_LOCAL_PLAYERS; ++UserNum)
            {
                Local->GetIdentityInterface()->Logout(UserNum);
            }
        }
    }

private:
    FDelegateHandle Subscription;
};
} // namespace

extern "C" DLLEXPORT IModuleInterface* InitializeModule()
{
    return new FSoakGameModule();
}

// Logs NumUsers local users in, registers them and ticks the core ticker once, which runs a pass that
// warns every one of them. Answers the warnings counted, or -1 when the users could not be set up.
extern "C" DLLEXPORT int32 RobustnessSoakGame_Play(int32 NumUsers)
{
    IOnlineSubsystem* Local = IOnlineSubsystem::Get(FName(TEXT("Local")));
    if (!Local || NumUsers > MAX_LOCAL_PLAYERS)
    {
        return -1;
    }
    const IOnlineIdentityPtr Identity = Local->GetIdentityInterface();
    FPlayTimeLimitImpl& Service = FPlayTimeLimitImpl::Get();
    for (int32 UserNum = 0; UserNum < NumUsers; ++UserNum)
    {
        Identity->Login(UserNum, FString::Printf(TEXT("Player%d"), UserNum));
        const FUniqueNetIdPtr Id = Identity->GetUniquePlayerId(UserNum);
        if (!Id)
        {
            return -1;
        }
        Service.RegisterUser(*Id);
    }
    Warnings = 0;
    FTSTicker::GetCoreTicker().Tick(0.016f);
    return Warnings;
}
