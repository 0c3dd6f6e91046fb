// A tiny game module for the reload tests: it links PlayTimeLimit, so the test binary itself never
// does, and the module manager can unload the PlayTimeLimit library for real.
#include "Modules/ModuleInterface.h"
#include "Online/UniqueNetIdString.h"
#include "PlayTimeLimitImpl.h"

namespace
{
int32 PlayTimeQueries = 0;

class FOutOfRangeUser : public FPlayTimeLimitUser
{
public:
    explicit FOutOfRangeUser(const FUniqueNetIdRef& Id) : FPlayTimeLimitUser(Id, FPlayTimeLimitOptionalTime(), 1.5f) {}
    bool HasTimeLimit() const override { return true; }
    int32 GetPlayTimeMinutes() const override
    {
        ++PlayTimeQueries;
        return 42;
    }
    float GetRewardRate() const override { return 1.5f; }
};

class FTestGameModule : public IModuleInterface
{
public:
    void StartupModule() override
    {
        FPlayTimeLimitImpl::Get().OnRequestCreateUser.BindLambda([](const FUniqueNetId& Id) -> FPlayTimeLimitUser* {
            return new FOutOfRangeUser(FUniqueNetIdString::Create(Id.ToString()));
        });
    }
    // The binding's code lives in this library: it must go before the library does.
    void ShutdownModule() override { FPlayTimeLimitImpl::Get().OnRequestCreateUser.Unbind(); }
};
} // namespace

extern "C" DLLEXPORT IModuleInterface* InitializeModule()
{
    return new FTestGameModule();
}

// Registers a user whose stored rate is out of range, asks the service for the rate and unregisters
// the user again. Answers the clamped rate; *OutPlayTimeQueries receives how often the record was
// asked for its play time.
extern "C" DLLEXPORT float PlayTimeLimitTestGame_QueryOutOfRangeRate(int32* OutPlayTimeQueries)
{
    FPlayTimeLimitImpl& Service = FPlayTimeLimitImpl::Get();
    const FUniqueNetIdRef Id = FUniqueNetIdString::Create(FString(TEXT("OutOfRange")));
    PlayTimeQueries = 0;
    Service.RegisterUser(*Id);
    PlayTimeQueries = 0;
    const float Rate = Service.GetRewardRate(*Id);
    Service.UnregisterUser(*Id);
    *OutPlayTimeQueries = PlayTimeQueries;
    return Rate;
}
