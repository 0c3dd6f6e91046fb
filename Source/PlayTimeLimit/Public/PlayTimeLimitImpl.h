// FPlayTimeLimitImpl: the play-time limit service, one per process. It owns the registry of user
// records, the tier table and the check pass that the core ticker drives at most once a second.
//
// clang-format off
//   FPlayTimeLimitImpl& PlayTime = FPlayTimeLimitImpl::Get();
//   PlayTime.OnRequestCreateUser.BindLambda([](const FUniqueNetId& Id) -> FPlayTimeLimitUser* {
//       return new FMyUser(FindPlayer(Id));
//   });
//   PlayTime.GetWarnUserPlayTimeDelegate().AddLambda(
//       [](const FUniqueNetId& Id, int32 Minutes, const FString& Text1, const FString& Text2,
//          const FString& Text3, float Rate) { ShowWarning(Id, Minutes, Text1, Text2, Text3, Rate); });
//   PlayTime.RegisterUser(*UserId);
// clang-format on
//
// Everything runs on the game thread and takes no lock. The module's start-up hook calls Initialize
// and its shut-down hook Shutdown; whoever calls Initialize must call Shutdown before the library is
// unloaded, since the destructor leaves the ticker registration and the publication in place.
// Users can be registered, queried and dumped before Initialize and after Shutdown.
//
// Re-entrancy: subscribers and record operations may register and unregister users while the check
// pass, NotifyNow or DumpState walks the registry; the walk then goes on over the entries that are
// left (a record moved into a visited slot is skipped) and never touches a released record.
#pragma once

#include "Containers/Array.h"
#include "Containers/HashMap.h"
#include "Delegates/Delegate.h"
#include "Delegates/MulticastDelegate.h"
#include "OnlinePlayTimeLimit.h"
#include "PlayTimeLimitApi.h"
#include "PlayTimeLimitConfigEntry.h"
#include "PlayTimeLimitUser.h"
#include "Templates/SharedPointer.h"
#include "Ticker/Ticker.h"

// The game's factory of user records: a new record that nothing owns yet, or null.
using FOnRequestCreateUser = TDelegate<FPlayTimeLimitUser*(const FUniqueNetId& UserId)>;
using FOnGameExitByRequest = TMulticastDelegate<void()>;

class PLAYTIMELIMIT_API FPlayTimeLimitImpl : public IOnlinePlayTimeLimit
{
public:
    // The one service object; the first call constructs it (safe from several threads at once).
    static FPlayTimeLimitImpl& Get();

    FPlayTimeLimitImpl() = default;
    FPlayTimeLimitImpl(const FPlayTimeLimitImpl&) = delete;
    FPlayTimeLimitImpl& operator=(const FPlayTimeLimitImpl&) = delete;
    ~FPlayTimeLimitImpl() override;

    bool HasTimeLimit(const FUniqueNetId& UserId) override;
    int32 GetPlayTimeMinutes(const FUniqueNetId& UserId) override;
    float GetRewardRate(const FUniqueNetId& UserId) override;
    FOnWarnUserPlayTime& GetWarnUserPlayTimeDelegate() override;

    // Publishes the service, appends the default tiers and registers Tick on the core ticker (once).
    void Initialize();
    // The same with Tiers instead of the default tiers (the module passes [PlayTimeLimit] RewardTiers
    // and ReminderMinutes of the engine INI).
    void Initialize(const TArray<FPlayTimeLimitConfigEntry>& Tiers);
    // Withdraws the service, removes the ticker registration and releases every user record. The tier
    // table, LastTickTime and the delegates stay as they are.
    void Shutdown();
    // The core ticker's callback; runs a check pass when more than a second has passed. Always true.
    bool Tick(float DeltaTime);

    void RegisterUser(const FUniqueNetId& UserId);
    void UnregisterUser(const FUniqueNetId& UserId);
    // Has no effect: the console's SETUSERLIMITS ends here.
    void MockUser(const FUniqueNetId& UserId, bool bHasTimeLimit, double PlayTimeMinutes);

    void GameExitByRequest();
    // Makes every user's reminder due now; the next Tick that finds a user runs a pass.
    void NotifyNow();
    // Writes the registry and every user's state to the log at Display.
    void DumpState();

    // The tier that applies at PlayTimeMinutes, or null. Valid until the next Initialize.
    const FPlayTimeLimitConfigEntry* GetConfigEntry(int32 PlayTimeMinutes) const;
    // Gives User its next reminder time from the tier at PlayTimeMinutes, counted from now.
    void UpdateNextNotificationTime(FPlayTimeLimitUser& User, int32 PlayTimeMinutes) const;

    FOnRequestCreateUser OnRequestCreateUser;
    FOnGameExitByRequest OnGameExitByRequest;
    FOnWarnUserPlayTime WarnUserPlayTimeDelegate;
    // Registration order until a removal moves the last entry into the gap. Lookups by id go through
    // an index beside it, which takes in changes made to the array directly at the next lookup.
    TArray<TSharedRef<FPlayTimeLimitUser>> Users;
    // Platform seconds at which the last pass started; 0.0: none since construction or NotifyNow.
    double LastTickTime = 0.0;
    // Ascending by ThresholdMinutes.
    TArray<FPlayTimeLimitConfigEntry> ConfigEntries;
    FTSTicker::FDelegateHandle TickHandle;

private:
    friend struct FUserWalk;

    // Inline, defined where they are called: an exported member is called through the PLT and never
    // inlined, which cost the pass's loop and the lookups a call per user.
    FORCEINLINE int32 FindUserIndex(const FUniqueNetId& UserId) const;
    // The index rebuilt, then the lookup.
    FORCENOINLINE int32 FindUserIndexAfresh(const FUniqueNetId& UserId) const;
    // Indexes Users afresh, the first entry of an id winning as a scan from the front would.
    FORCENOINLINE void RebuildUserIndex() const;
    void AddToIndex(int32 Index) const;
    inline void CheckUser(FPlayTimeLimitUser& User, double PassTime);
    void WarnUser(FPlayTimeLimitUser& User, float RewardRate);
    void DumpUser(FPlayTimeLimitUser& User, double Now);

    // Walks over Users now running, nested ones included.
    int32 WalkDepth = 0;
    // References that UnregisterUser and Shutdown released while a walk ran; the outermost walk drops
    // them when it ends, so no record dies under a walk.
    TArray<TSharedRef<FPlayTimeLimitUser>> PendingRelease;

    // An id in the index, held by a reference of its own so the index never points at a released id.
    struct FIndexedId
    {
        FUniqueNetIdRef Id;
        bool operator==(const FIndexedId& Other) const { return *Id == *Other.Id; }
        // The registered id compares, as in a scan of Users.
        bool operator==(const FUniqueNetId& Other) const { return *Id == Other; }
        friend uint32 GetTypeHash(const FIndexedId& Key) { return Key.Id->GetHash(); }
    };
    // Where an id is in Users, and the id object found there then.
    struct FIndexedPlace
    {
        int32 Index;
        const FUniqueNetId* Id;
    };
    // Where each registered id is in Users; rebuilt by lookups when it no longer matches.
    mutable THashMap<FIndexedId, FIndexedPlace> UserIndex;
};

// The index's ids move as the shared references they hold.
template <> struct TIsTriviallyRelocatable<FPlayTimeLimitImpl::FIndexedId> : std::true_type
{};
