// IOnlinePlayTimeLimit: the service as other game code finds it in the modular feature registry
// under the name "OnlinePlayTimeLimit" (published between Initialize and Shutdown).
//
// clang-format off
//   const FName& Name = IOnlinePlayTimeLimit::GetModularFeatureName();
//   IModularFeatures& Features = IModularFeatures::Get();
//   if (Features.IsModularFeatureAvailable(Name))
//   {
//       const float Rate = Features.GetModularFeature<IOnlinePlayTimeLimit>(Name).GetRewardRate(*UserId);
//   }
// clang-format on
#pragma once

#include "Delegates/MulticastDelegate.h"
#include "Features/ModularFeatures.h"
#include "Online/UniqueNetId.h"
#include "PlayTimeLimitApi.h"
#include "Strings/String.h"

// A warning about one user: id, minutes played, the record's three texts, reward rate.
using FOnWarnUserPlayTime =
    TMulticastDelegate<void(const FUniqueNetId& UserId, int32 PlayTimeMinutes, const FString& WarningText1,
                            const FString& WarningText2, const FString& WarningText3, float RewardRate)>;

class PLAYTIMELIMIT_API IOnlinePlayTimeLimit : public IModularFeature
{
public:
    // "OnlinePlayTimeLimit"; built once, on first use.
    static const FName& GetModularFeatureName();

    // Unregistered ids answer false, 0 and 1.0 after a warning.
    virtual bool HasTimeLimit(const FUniqueNetId& UserId) = 0;
    virtual int32 GetPlayTimeMinutes(const FUniqueNetId& UserId) = 0;
    // The rate the check pass last acted on, clamped to 0.0 to 1.0.
    virtual float GetRewardRate(const FUniqueNetId& UserId) = 0;
    // Subscribers are called from the last added to the first.
    virtual FOnWarnUserPlayTime& GetWarnUserPlayTimeDelegate() = 0;
};
