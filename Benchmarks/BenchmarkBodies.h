// The records and subscribers that both sides of a benchmark call: our records derive from
// FPlayTimeLimitUser, the baseline's from FBaselineUser, with the same bodies. The classes and the
// bodies live in BenchmarkBodies.cpp only, built into the library PlayTimeLimitBenchmarkBodies with the
// baselines, so no benchmark loop can see a dynamic type or a body, and neither side gets a call
// inlined or devirtualised away.
#pragma once

#include "OnlinePlayTimeLimit.h"
#include "PlayTimeLimitUser.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// How a benchmark wants a record to answer.
struct FBenchUserSetup
{
    bool bLimited = true;
    int32 Minutes = 10;
    float Rate = 1.0f;
    // Each GetRewardRate answers the other of Rate and AlternateRate, so every pass warns.
    bool bAlternateRate = false;
    float AlternateRate = 0.5f;
    const char16_t* WarningText = u"";
};

// The baseline's record: what a game programmer would write without the module.
class FBaselineUser
{
public:
    virtual ~FBaselineUser();
    virtual void Tick() = 0;
    virtual bool HasTimeLimit() const = 0;
    virtual int32 GetPlayTimeMinutes() const = 0;
    virtual float GetRewardRate() const = 0;
    virtual void SetNextNotificationTime(const std::optional<double>& InNextNotificationTime)
    {
        NextNotificationTime = InNextNotificationTime;
    }
    virtual void OnWarned() {}

    std::u16string WarningText1;
    std::u16string WarningText2;
    std::u16string WarningText3;
    std::shared_ptr<const FUniqueNetId> UserId;
    std::optional<double> NextNotificationTime;
    float LastKnownRewardRate = 1.0f;
};

// What the subscribers of either side count, so a benchmark can check that its calls happened.
struct FWarningSink
{
    int64 Calls = 0;
    int64 Chars = 0;
};

// A record that nothing owns yet, as the module's factory hands it over; its texts copy the setup's.
FPlayTimeLimitUser* NewBenchUser(const FUniqueNetIdRef& Id, const FBenchUserSetup& Setup);
std::shared_ptr<FBaselineUser> MakeBaselineUser(const FUniqueNetIdRef& Id, const FBenchUserSetup& Setup);
// The number of Tick and OnWarned calls a record made by NewBenchUser has had.
int64 GetBenchTicks(const FPlayTimeLimitUser& User);
int64 GetBenchWarnings(const FPlayTimeLimitUser& User);
int64 GetBaselineTicks(const FBaselineUser& User);

// Subscribers that capture one pointer, the sink, and count into it.
using FBaselineWarnText = std::function<void(const FUniqueNetId&, int32, const std::u16string&, const std::u16string&,
                                             const std::u16string&, float)>;
using FBaselineWarnFString =
    std::function<void(const FUniqueNetId&, int32, const FString&, const FString&, const FString&, float)>;
void SubscribeBench(FOnWarnUserPlayTime& Delegate, FWarningSink& Sink);
FBaselineWarnText MakeBaselineTextSubscriber(FWarningSink& Sink);
FBaselineWarnFString MakeBaselineFStringSubscriber(FWarningSink& Sink);
