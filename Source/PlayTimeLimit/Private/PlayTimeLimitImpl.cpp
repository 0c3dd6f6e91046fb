#include "PlayTimeLimitImpl.h"

#include "PlayTimeLimitLog.h"
#include "PlayTimeLimitTiers.h"
#include "Time/PlatformTime.h"
#include "UserWalk.h"

#include <cmath>

namespace
{
// Set by the first out-of-range rate the query meets; cleared only by unloading the library.
bool bWarnedOutOfRange = false;

// Rates closer than this count as unchanged.
constexpr float RewardRateTolerance = 1e-8f;

// The last tier whose threshold is at most PlayTimeMinutes, on a table sorted by threshold.
const FPlayTimeLimitConfigEntry* FindTier(const TArray<FPlayTimeLimitConfigEntry>& Tiers, int32 PlayTimeMinutes)
{
    if (Tiers.IsEmpty() || PlayTimeMinutes < Tiers[0].ThresholdMinutes)
    {
        return nullptr;
    }
    int32 Index = 0;
    while (Index + 1 < Tiers.Num() && Tiers[Index + 1].ThresholdMinutes <= PlayTimeMinutes)
    {
        ++Index;
    }
    return &Tiers[Index];
}
} // namespace

const FName& IOnlinePlayTimeLimit::GetModularFeatureName()
{
    static const FName FeatureName(TEXT("OnlinePlayTimeLimit"));
    return FeatureName;
}

FPlayTimeLimitImpl& FPlayTimeLimitImpl::Get()
{
    // Destroyed when the library is unloaded or the process ends, whichever comes first.
    static FPlayTimeLimitImpl Instance;
    return Instance;
}

FPlayTimeLimitImpl::~FPlayTimeLimitImpl() = default;

void FPlayTimeLimitImpl::Initialize()
{
    Initialize(DefaultTierTable());
}

void FPlayTimeLimitImpl::Initialize(const TArray<FPlayTimeLimitConfigEntry>& Tiers)
{
    IModularFeatures::Get().RegisterModularFeature(GetModularFeatureName(), this);

    for (const FPlayTimeLimitConfigEntry& Tier : Tiers)
    {
        ConfigEntries.Add(Tier);
    }
    if (ConfigEntries.Num() >= 2)
    {
        ConfigEntries.Sort([](const FPlayTimeLimitConfigEntry& Left, const FPlayTimeLimitConfigEntry& Right) {
            return Left.ThresholdMinutes < Right.ThresholdMinutes;
        });
    }

    if (TickHandle.IsValid())
    {
        return;
    }
    TickHandle =
        FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateRaw(this, &FPlayTimeLimitImpl::Tick), 0.0f);
}

void FPlayTimeLimitImpl::Shutdown()
{
    IModularFeatures::Get().UnregisterModularFeature(GetModularFeatureName(), this);

    if (TickHandle.IsValid())
    {
        FTSTicker::RemoveTicker(TickHandle);
        TickHandle.Reset();
    }

    // Moved out first so a record's destructor never sees a half-released registry.
    TArray<TSharedRef<FPlayTimeLimitUser>> Released = std::move(Users);
    UserIndex.Reset();
    if (FUserWalk::IsWalking(*this))
    {
        for (const TSharedRef<FPlayTimeLimitUser>& User : Released)
        {
            PendingRelease.Add(User);
        }
    }
    Released.Empty();
}

FOnWarnUserPlayTime& FPlayTimeLimitImpl::GetWarnUserPlayTimeDelegate()
{
    return WarnUserPlayTimeDelegate;
}

FORCEINLINE int32 FPlayTimeLimitImpl::FindUserIndex(const FUniqueNetId& UserId) const
{
    // An empty registry hashes nothing: an id's hash may be dear to build.
    if (UNLIKELY(Users.IsEmpty()))
    {
        return INDEX_NONE;
    }
    // A count that differs, or an entry found holding another id object than it says, shows Users was
    // changed directly; the look that follows is out of line, so this one saves few registers.
    if (LIKELY(UserIndex.Num() == Users.Num()))
    {
        const FIndexedPlace* Found = UserIndex.FindAs(UserId);
        if (!Found)
        {
            return INDEX_NONE;
        }
        if (LIKELY(Found->Index < Users.Num() && &*Users[Found->Index]->UserId == Found->Id))
        {
            return Found->Index;
        }
    }
    return FindUserIndexAfresh(UserId);
}

int32 FPlayTimeLimitImpl::FindUserIndexAfresh(const FUniqueNetId& UserId) const
{
    RebuildUserIndex();
    const FIndexedPlace* Found = UserIndex.FindAs(UserId);
    return Found ? Found->Index : INDEX_NONE;
}

void FPlayTimeLimitImpl::RebuildUserIndex() const
{
    UserIndex.Reset();
    for (int32 Index = 0; Index < Users.Num(); ++Index)
    {
        const FUniqueNetId& Id = *Users[Index]->UserId;
        if (!UserIndex.FindAs(Id))
        {
            AddToIndex(Index);
        }
    }
}

void FPlayTimeLimitImpl::AddToIndex(int32 Index) const
{
    const FUniqueNetIdRef& Id = Users[Index]->UserId;
    UserIndex.Add(FIndexedId{Id}, FIndexedPlace{Index, &*Id});
}

void FPlayTimeLimitImpl::RegisterUser(const FUniqueNetId& UserId)
{
    if (FindUserIndex(UserId) != INDEX_NONE)
    {
        CORE_LOG(LogPlayTimeLimit, Log, TEXT("FPlayTimeLimitImpl: User [%s] already registered"), *UserId.ToString());
        return;
    }
    if (!OnRequestCreateUser.IsBound())
    {
        CORE_LOG(LogPlayTimeLimit, Warning, TEXT("FPlayTimeLimitImpl: No OnRequestCreateUser delegate bound."));
        return;
    }
    FPlayTimeLimitUser* NewUser = OnRequestCreateUser.Execute(UserId);
    if (!NewUser)
    {
        CORE_LOG(LogPlayTimeLimit, Warning,
                 TEXT("FPlayTimeLimitImpl: OnRequestCreateUser Delegate returned a null User."));
        return;
    }
    // Wrapping a record that something already owns would free it twice.
    if (NewUser->DoesSharedInstanceExist())
    {
        CORE_LOG(LogPlayTimeLimit, Warning,
                 TEXT("FPlayTimeLimitImpl: OnRequestCreateUser Delegate returned a User that is already owned; not "
                      "registered."));
        return;
    }

    Users.Add(MakeShareable(NewUser));
    // A factory that registered the same id meanwhile keeps the first entry; the index is then
    // rebuilt at the next lookup, its count differing from Users'.
    if (!UserIndex.FindAs(*NewUser->UserId))
    {
        AddToIndex(Users.Num() - 1);
    }
    // Keeps the record alive through OnRegistered, which may unregister its own user.
    const TSharedRef<FPlayTimeLimitUser> Registered = Users.Last();
    Registered->OnRegistered();
    const int32 PlayTimeMinutes = Registered->GetPlayTimeMinutes();
    UpdateNextNotificationTime(*Registered, PlayTimeMinutes);
}

void FPlayTimeLimitImpl::UnregisterUser(const FUniqueNetId& UserId)
{
    const int32 Index = FindUserIndex(UserId);
    if (Index == INDEX_NONE)
    {
        CORE_LOG(LogPlayTimeLimit, Log, TEXT("FPlayTimeLimitImpl: User [%s] not registered"), *UserId.ToString());
        return;
    }
    // Taken out before it is released, so the record's destructor runs with the registry consistent.
    const TSharedRef<FPlayTimeLimitUser> Removed = Users[Index];
    // The registry keeps its room, as its index does: shrinking moved every reference left, and the
    // large allocation it made swept the allocator over every record freed before.
    Users.RemoveAtSwap(Index, false);
    UserIndex.RemoveAs(*Removed->UserId);
    if (Index < Users.Num())
    {
        // The entry moved into the gap keeps its key: only its place changes.
        const FUniqueNetId& MovedId = *Users[Index]->UserId;
        if (FIndexedPlace* Moved = UserIndex.FindAs(MovedId))
        {
            *Moved = FIndexedPlace{Index, &MovedId};
        }
    }
    if (FUserWalk::IsWalking(*this))
    {
        PendingRelease.Add(Removed);
    }
}

void FPlayTimeLimitImpl::MockUser(const FUniqueNetId& /*UserId*/, bool /*bHasTimeLimit*/, double /*PlayTimeMinutes*/) {}

bool FPlayTimeLimitImpl::HasTimeLimit(const FUniqueNetId& UserId)
{
    const int32 Index = FindUserIndex(UserId);
    if (Index == INDEX_NONE)
    {
        CORE_LOG(LogPlayTimeLimit, Warning, TEXT("HasTimeLimit: UserId [%s] is not registered"), *UserId.ToString());
        return false;
    }
    // The record outlives its own answer even if that unregisters it.
    const FUserWalk::FScope Scope(*this);
    return Users[Index]->HasTimeLimit();
}

int32 FPlayTimeLimitImpl::GetPlayTimeMinutes(const FUniqueNetId& UserId)
{
    const int32 Index = FindUserIndex(UserId);
    if (Index == INDEX_NONE)
    {
        CORE_LOG(LogPlayTimeLimit, Warning, TEXT("GetPlayTimeMinutes: UserId [%s] is not registered"),
                 *UserId.ToString());
        return 0;
    }
    // The record outlives its own answer even if that unregisters it.
    const FUserWalk::FScope Scope(*this);
    return Users[Index]->GetPlayTimeMinutes();
}

float FPlayTimeLimitImpl::GetRewardRate(const FUniqueNetId& UserId)
{
    const int32 Index = FindUserIndex(UserId);
    if (Index == INDEX_NONE)
    {
        CORE_LOG(LogPlayTimeLimit, Warning, TEXT("GetRewardRate: UserId [%s] is not registered"), *UserId.ToString());
        return 1.0f;
    }
    const float RewardRate = Users[Index]->LastKnownRewardRate;
    // NaN fails both comparisons and is returned as it is.
    const bool bAboveRange = RewardRate > 1.0f;
    const bool bBelowRange = RewardRate < 0.0f;
    if (!bAboveRange && !bBelowRange)
    {
        return RewardRate;
    }
    if (!bWarnedOutOfRange)
    {
        const int32 PlayTimeMinutes = this->GetPlayTimeMinutes(UserId);
        CORE_LOG(LogPlayTimeLimit, Warning,
                 TEXT("GetRewardRate: Received RewardRate=%0.2f (Expected range: [0.0, 1.0]). PlayTimeMinutes=%d. "
                      "Clamping to the expected range."),
                 static_cast<double>(RewardRate), PlayTimeMinutes);
        bWarnedOutOfRange = true;
    }
    return bAboveRange ? 1.0f : 0.0f;
}

const FPlayTimeLimitConfigEntry* FPlayTimeLimitImpl::GetConfigEntry(int32 PlayTimeMinutes) const
{
    return FindTier(ConfigEntries, PlayTimeMinutes);
}

void FPlayTimeLimitImpl::UpdateNextNotificationTime(FPlayTimeLimitUser& User, int32 PlayTimeMinutes) const
{
    FPlayTimeLimitOptionalTime NextNotificationTime;
    if (User.HasTimeLimit())
    {
        const FPlayTimeLimitConfigEntry* Tier = FindTier(ConfigEntries, PlayTimeMinutes);
        if (Tier && Tier->NotificationRateMinutes != 0)
        {
            // 64-bit, so a huge interval set by game code cannot overflow.
            const int64 IntervalSeconds = int64(Tier->NotificationRateMinutes) * 60;
            NextNotificationTime = static_cast<double>(IntervalSeconds) + FPlatformTime::Seconds();
        }
    }
    User.SetNextNotificationTime(NextNotificationTime);
}

bool FPlayTimeLimitImpl::Tick(float /*DeltaTime*/)
{
    if (Users.IsEmpty())
    {
        return true;
    }
    const double PassTime = FPlatformTime::Seconds();
    if (LastTickTime != 0.0 && PassTime - LastTickTime <= 1.0)
    {
        return true;
    }
    FUserWalk::ForEachUser(*this, [this, PassTime](FPlayTimeLimitUser& User) { CheckUser(User, PassTime); });
    LastTickTime = PassTime;
    return true;
}

inline void FPlayTimeLimitImpl::CheckUser(FPlayTimeLimitUser& User, double PassTime)
{
    User.Tick();
    if (!User.HasTimeLimit())
    {
        return;
    }
    const float OldRate = User.LastKnownRewardRate;
    const float NewRate = User.GetRewardRate();
    // Written as "not within" so that a NaN difference counts as a change.
    const bool bRateChanged = !(std::fabs(NewRate - OldRate) <= RewardRateTolerance);
    const FPlayTimeLimitOptionalTime& NextNotificationTime = User.NextNotificationTime;
    if (bRateChanged)
    {
        User.LastKnownRewardRate = NewRate;
        WarnUser(User, NewRate);
    }
    else if (NextNotificationTime.IsSet() && PassTime > NextNotificationTime.GetValue())
    {
        WarnUser(User, NewRate);
    }
}

void FPlayTimeLimitImpl::WarnUser(FPlayTimeLimitUser& User, float RewardRate)
{
    const int32 PlayTimeMinutes = User.GetPlayTimeMinutes();
    FOnWarnUserPlayTime& WarnDelegate = GetWarnUserPlayTimeDelegate();
    {
        const FUniqueNetIdRef UserId = User.UserId;
        const FString WarningText1 = User.WarningText1;
        const FString WarningText2 = User.WarningText2;
        const FString WarningText3 = User.WarningText3;
        WarnDelegate.Broadcast(*UserId, PlayTimeMinutes, WarningText1, WarningText2, WarningText3, RewardRate);
    }
    UpdateNextNotificationTime(User, PlayTimeMinutes);
    User.OnWarned();
}

void FPlayTimeLimitImpl::NotifyNow()
{
    LastTickTime = 0.0;
    const FPlayTimeLimitOptionalTime Now(FPlatformTime::Seconds());
    FUserWalk::ForEachUser(*this, [&Now](FPlayTimeLimitUser& User) { User.SetNextNotificationTime(Now); });
}

void FPlayTimeLimitImpl::GameExitByRequest()
{
    OnGameExitByRequest.Broadcast();
}

void FPlayTimeLimitImpl::DumpState()
{
    CORE_LOG(LogPlayTimeLimit, Display, TEXT("FPlayTimeLimitImpl::DumpState: Begin"));
    if (Users.IsEmpty())
    {
        CORE_LOG(LogPlayTimeLimit, Display, TEXT("No users"));
    }
    else
    {
        const double Now = FPlatformTime::Seconds();
        FUserWalk::ForEachUser(*this, [this, Now](FPlayTimeLimitUser& User) { DumpUser(User, Now); });
    }
    CORE_LOG(LogPlayTimeLimit, Display, TEXT("FPlayTimeLimitImpl::DumpState: End"));
}

void FPlayTimeLimitImpl::DumpUser(FPlayTimeLimitUser& User, double Now)
{
    // Built whatever the verbosity: the reminder text does not wait for the log test.
    const FPlayTimeLimitOptionalTime& NextNotificationTime = User.NextNotificationTime;
    FString PrettyReminder;
    const TCHAR* ReminderText = TEXT("n/a");
    if (NextNotificationTime.IsSet())
    {
        PrettyReminder = FGenericPlatformTime::PrettyTime(NextNotificationTime.GetValue() - Now);
        ReminderText = *PrettyReminder;
    }

    if (CORE_LOG_ACTIVE(LogPlayTimeLimit, Display))
    {
        const FUniqueNetIdRef UserId = User.UserId;
        CORE_LOG(LogPlayTimeLimit, Display, TEXT("  User [%s]"), *UserId->ToString());
    }
    CORE_LOG(LogPlayTimeLimit, Display, TEXT("    HasTimeLimit: [%s]"),
             User.HasTimeLimit() ? TEXT("true") : TEXT("false"));
    CORE_LOG(LogPlayTimeLimit, Display, TEXT("    NextNotificationTime: [%s]"), ReminderText);
    CORE_LOG(LogPlayTimeLimit, Display, TEXT("    LastKnownRewardRate: %0.2f"),
             static_cast<double>(User.LastKnownRewardRate));
    CORE_LOG(LogPlayTimeLimit, Display, TEXT("    RewardRate: %0.2f"), static_cast<double>(User.GetRewardRate()));
    CORE_LOG(LogPlayTimeLimit, Display, TEXT("    PlayTimeMinutes: %d"), User.GetPlayTimeMinutes());
}
