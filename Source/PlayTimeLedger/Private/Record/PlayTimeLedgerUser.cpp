#include "PlayTimeLedgerUser.h"

#include "PlayTimeLedger.h"
#include "PlayTimeLimitImpl.h"
#include "Time/PlatformTime.h"
#include "Time/WallClock.h"
#include "Writer/LedgerUserRead.h"

#include <cmath>
#include <utility>

FPlayTimeLedgerUser::FPlayTimeLedgerUser(FPlayTimeLedger& InLedger, const FUniqueNetIdRef& InUserId,
                                         const TSharedRef<const FString>& InUserKey,
                                         const TSharedRef<FLedgerUserRead>& Read)
    : FPlayTimeLimitUser(InUserId, FPlayTimeLimitOptionalTime(), 1.0f), Ledger(&InLedger),
      Service(InLedger.GetService()), Config(InLedger.Settings), Calendar(InLedger.GetCalendar()), UserKey(InUserKey)
{
    Settings.bLimited = Config->bLimitedByDefault;
    LastCountTime = FPlatformTime::Seconds();
    LastActivityTime = LastCountTime;
    Today.Day = Read->Day;
    FollowCalendar(FWallClock::UtcSeconds());
    if (Read->IsAnswered())
    {
        ApplyRead(*Read);
    }
    else
    {
        PendingRead = Read;
    }
    RefreshTexts();
}

FPlayTimeLedgerUser::~FPlayTimeLedgerUser()
{
    HandOverUnsent();
    if (Ledger)
    {
        Ledger->OnRecordGone(*this);
    }
}

void FPlayTimeLedgerUser::Tick()
{
    if (UNLIKELY(PendingRead.IsValid()) && PendingRead->IsAnswered())
    {
        const TSharedRef<FLedgerUserRead> Read = PendingRead.ToSharedRef();
        PendingRead.Reset();
        ApplyRead(*Read);
    }
    CountSince(FPlatformTime::Seconds());
    FollowCalendar(FWallClock::UtcSeconds());
    RequestExitWhenSpent();
    RefreshTexts();
}

bool FPlayTimeLedgerUser::HasTimeLimit() const
{
    return Settings.bLimited;
}

int32 FPlayTimeLedgerUser::GetPlayTimeMinutes() const
{
    // A day holds at most a few thousand minutes; the bound only keeps a corrupt store value in range.
    const double Minutes = std::floor(Today.PlayedSeconds / 60.0);
    return Minutes > 0.0 ? static_cast<int32>(Minutes < 1e9 ? Minutes : 1e9) : 0;
}

float FPlayTimeLedgerUser::GetRewardRate() const
{
    const TOptional<int32> Left = GetMinutesLeftToday();
    if (Left.IsSet() && Left.GetValue() <= 0)
    {
        return 0.0f;
    }
    const FPlayTimeLimitConfigEntry* Tier = Service.GetConfigEntry(GetPlayTimeMinutes());
    return Tier ? Tier->RewardRate : 1.0f;
}

TOptional<int32> FPlayTimeLedgerUser::GetBudgetMinutes() const
{
    return Settings.BudgetMinutes.IsSet() ? Settings.BudgetMinutes
                                          : Config->GetConfiguredBudget(Today.Day.GetDayOfWeek());
}

TOptional<int32> FPlayTimeLedgerUser::GetMinutesLeftToday() const
{
    const TOptional<int32> Budget = GetBudgetMinutes();
    if (!Settings.bLimited || !Budget.IsSet())
    {
        return TOptional<int32>();
    }
    const int64 Left = int64(Budget.GetValue()) + Today.BonusMinutes - GetPlayTimeMinutes();
    return static_cast<int32>(Left > 0 ? (Left < 1000000000 ? Left : 1000000000) : 0);
}

bool FPlayTimeLedgerUser::IsIdle() const
{
    return IsIdleAt(FPlatformTime::Seconds());
}

bool FPlayTimeLedgerUser::IsIdleAt(double Now) const
{
    return Config->IdleTimeoutSeconds > 0.0 && Now - LastActivityTime > Config->IdleTimeoutSeconds;
}

void FPlayTimeLedgerUser::NotifyActivity()
{
    LastActivityTime = FPlatformTime::Seconds();
}

void FPlayTimeLedgerUser::GrantBonusMinutes(int32 Minutes)
{
    Today.BonusMinutes += Minutes;
    UnsentBonusMinutes += Minutes;
    RefreshTexts();
}

void FPlayTimeLedgerUser::SetSettings(const FPlayTimeLedgerUserSettings& InSettings)
{
    Settings = InSettings;
    RefreshTexts();
}

void FPlayTimeLedgerUser::HandOverUnsent()
{
    if (!Ledger || (UnsentSeconds == 0.0 && UnsentBonusMinutes == 0))
    {
        return;
    }
    FPlayTimeLedgerDay Increment;
    Increment.Day = Today.Day;
    Increment.PlayedSeconds = UnsentSeconds;
    Increment.BonusMinutes = UnsentBonusMinutes;
    Ledger->QueueIncrement(UserKey, Increment);
    UnsentSeconds = 0.0;
    UnsentBonusMinutes = 0;
}

void FPlayTimeLedgerUser::ApplyRead(const FLedgerUserRead& Read)
{
    const FLedgerUserSnapshot& Snapshot = Read.Snapshot;
    if (Snapshot.Settings.IsSet())
    {
        Settings = Snapshot.Settings.GetValue();
    }
    if (Snapshot.Latest.IsSet() && Today.Day < Snapshot.Latest->Day)
    {
        // The wall clock is behind the latest day stored: that day goes on. Seconds of this record not
        // yet handed over move with it.
        Today = Snapshot.Latest.GetValue();
        Today.PlayedSeconds += UnsentSeconds;
        Today.BonusMinutes += UnsentBonusMinutes;
    }
    else if (Today.Day == Read.Day)
    {
        Today.PlayedSeconds += Snapshot.Requested.PlayedSeconds;
        Today.BonusMinutes += Snapshot.Requested.BonusMinutes;
    }
    bExitRequested = false;
    ShownTextState.Reset();
}

void FPlayTimeLedgerUser::CountSince(double Now)
{
    const double Gap = Now - LastCountTime;
    LastCountTime = Now;
    // Written so that a clock that went back, or NaN, counts nothing.
    if (!(Gap > 0.0) || bPaused || IsIdleAt(Now))
    {
        return;
    }
    const double Counted = Gap < Config->MaxCountedGapSeconds ? Gap : Config->MaxCountedGapSeconds;
    Today.PlayedSeconds += Counted;
    UnsentSeconds += Counted;
}

void FPlayTimeLedgerUser::FollowCalendar(double UtcNow)
{
    if (LIKELY(UtcNow >= CalendarDayStartUtc && UtcNow < CalendarDayEndUtc))
    {
        return;
    }
    const FCalendarDay CalendarDay = Calendar.GetDay(UtcNow);
    CalendarDayStartUtc = Calendar.GetDayStartUtc(CalendarDay);
    CalendarDayEndUtc = Calendar.GetDayStartUtc(CalendarDay.Next());
    // Never back: a clock set back keeps counting into the day the record is in.
    if (Today.Day < CalendarDay)
    {
        StartDay(CalendarDay);
    }
}

void FPlayTimeLedgerUser::StartDay(const FCalendarDay& Day)
{
    HandOverUnsent();
    Today = FPlayTimeLedgerDay();
    Today.Day = Day;
    bExitRequested = false;
}

void FPlayTimeLedgerUser::RequestExitWhenSpent()
{
    if (bExitRequested || !Ledger || !Config->bRequestExitWhenSpent)
    {
        return;
    }
    const TOptional<int32> Left = GetMinutesLeftToday();
    if (!Left.IsSet() || Left.GetValue() > 0)
    {
        return;
    }
    bExitRequested = true;
    if (Ledger->TakeExitRequest(*UserKey, Today.Day))
    {
        Service.GameExitByRequest();
    }
}

void FPlayTimeLedgerUser::RefreshTexts()
{
    FPlayTimeLedgerTextState State;
    State.PlayedMinutes = GetPlayTimeMinutes();
    State.MinutesLeft = GetMinutesLeftToday();
    State.DayStartsAtMinutes = Calendar.GetDayStartsAtMinutes();
    if (LIKELY(ShownTextState.IsSet()) && ShownTextState.GetValue() == State)
    {
        return;
    }
    ShownTextState = State;
    FPlayTimeLedgerTexts Texts;
    if (Ledger && Ledger->OnBuildTexts.IsBound())
    {
        Ledger->OnBuildTexts.Execute(State, Texts);
    }
    else
    {
        FPlayTimeLedgerDefaultTexts::Build(State, Texts);
    }
    WarningText1 = std::move(Texts.Played);
    WarningText2 = std::move(Texts.Left);
    WarningText3 = std::move(Texts.Reset);
}
