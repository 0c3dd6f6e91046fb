#include "PlayTimeLedgerUser.h"

#include "PlayTimeLedger.h"
#include "PlayTimeLedgerLog.h"
#include "PlayTimeLimitImpl.h"
#include "Record/LedgerNotice.h"
#include "Schedule/ClockTime.h"
#include "Schedule/LedgerUserSchedule.h"
#include "Schedule/PeriodTotals.h"
#include "Time/PlatformTime.h"
#include "Time/WallClock.h"
#include "Writer/LedgerWriter.h"

#include <algorithm>
#include <cmath>
#include <utility>

FPlayTimeLedgerUser::FPlayTimeLedgerUser(FPlayTimeLedger& InLedger, const FUniqueNetIdRef& InUserId,
                                         const TSharedRef<const FString>& InUserKey,
                                         const TSharedRef<FLedgerSlot>& InSlot, const FCalendarDay& Day)
    : FPlayTimeLimitUser(InUserId, FPlayTimeLimitOptionalTime(), 1.0f), Ledger(&InLedger),
      Service(InLedger.GetService()), Config(InLedger.Settings), LedgerCalendar(InLedger.GetCalendar()),
      Calendar(LedgerCalendar), UserKey(InUserKey), Clock(InLedger.GetWriter().GetClock()), Slot(InSlot),
      Schedule(MakeShared<FLedgerUserSchedule>())
{
    const double UtcNow = Clock->UtcNow();
    Settings.bLimited = Config->bLimitedByDefault;
    Schedule->ApplySettings(*Config, Settings, Calendar.GetZone(), UtcNow);
    Schedule->GetBreaks().Configure(Config->SessionMaxMinutes, Config->BreakMinutes);
    InLedger.TakeBreaks(*UserKey, Schedule->GetBreaks());
    LastCountTime = FPlatformTime::Seconds();
    LastActivityTime = LastCountTime;
    Today.Day = Day;
    FollowCalendar(UtcNow);
    if (Slot->HasAnswer())
    {
        ApplyAnswer(*Slot->TakeAnswer());
    }
    RefreshTexts(UtcNow);
}

FPlayTimeLedgerUser::~FPlayTimeLedgerUser()
{
    if (Ledger)
    {
        Ledger->KeepBreaks(*UserKey, Schedule->GetBreaks());
        Ledger->GetWriter().ReleaseSlot(*Slot);
        Ledger->OnRecordGone(*this);
    }
}

void FPlayTimeLedgerUser::Tick()
{
    if (UNLIKELY(Slot->HasAnswer()))
    {
        ApplyAnswer(*Slot->TakeAnswer());
    }
    const double UtcNow = Clock->UtcNow();
    CountSince(FPlatformTime::Seconds(), UtcNow);
    FollowBreak(UtcNow);
    FollowCalendar(UtcNow);
    if (UNLIKELY(!Settings.Dates.IsEmpty()) && Ledger && !Ledger->AreLimitsKeptByServer())
    {
        DropOldDates();
    }
    FollowWindow(UtcNow);
    RequestExitWhenSpent();
    RefreshTexts(UtcNow);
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

bool FPlayTimeLedgerUser::IsHeldByLimit() const
{
    if (!Settings.bLimited)
    {
        return false;
    }
    const TOptional<int32> Left = GetMinutesLeftToday();
    return !Schedule->GetWatch().GetState().IsPlayAllowed() || bOnBreak || (Left.IsSet() && Left.GetValue() <= 0);
}

float FPlayTimeLedgerUser::GetRewardRate() const
{
    if (IsHeldByLimit())
    {
        return UNLIKELY(IsInGrace()) ? static_cast<float>(Config->GraceRate) : 0.0f;
    }
    const FPlayTimeLimitConfigEntry* Tier = Service.GetConfigEntry(GetPlayTimeMinutes());
    return Tier ? Tier->RewardRate : 1.0f;
}

TOptional<int32> FPlayTimeLedgerUser::GetBudgetMinutes() const
{
    return Schedule->GetRule(Today.Day).BudgetMinutes;
}

TOptional<int32> FPlayTimeLedgerUser::GetWeeklyMinutes() const
{
    return Settings.WeeklyMinutes.IsSet() ? Settings.WeeklyMinutes : Config->WeeklyMinutes;
}

TOptional<int32> FPlayTimeLedgerUser::GetMonthlyMinutes() const
{
    return Settings.MonthlyMinutes.IsSet() ? Settings.MonthlyMinutes : Config->MonthlyMinutes;
}

TOptional<int32> FPlayTimeLedgerUser::GetMinutesLeftToday() const
{
    return GetMinutesLeft().Minutes;
}

FMinutesLeft FPlayTimeLedgerUser::GetMinutesLeft() const
{
    if (!Settings.bLimited)
    {
        return FMinutesLeft();
    }
    const TOptional<int32> Budget = GetBudgetMinutes();
    TOptional<int32> TodayLeft;
    if (Budget.IsSet())
    {
        const int64 Left = int64(Budget.GetValue()) + Today.BonusMinutes - GetPlayTimeMinutes();
        TodayLeft = static_cast<int32>(Left > 0 ? (Left < 1000000000 ? Left : 1000000000) : 0);
    }
    if (UNLIKELY(Config->TitleDailyMinutes.IsSet()))
    {
        // The title's cap within the day's; a bonus adds to the day, not to the title.
        const int32 TitleLeft = std::max(Config->TitleDailyMinutes.GetValue() -
                                             FPeriodTotals::WholeMinutes(TitlePlayedSeconds), 0);
        TodayLeft = TodayLeft && TodayLeft.GetValue() < TitleLeft ? TodayLeft : TOptional<int32>(TitleLeft);
    }
    return Schedule->GetMinutesLeft(TodayLeft, Today.PlayedSeconds, GetWeeklyMinutes(), GetMonthlyMinutes());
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

bool FPlayTimeLedgerUser::GrantBonusMinutes(int32 Minutes)
{
    const int64 Bonus = int64(Today.BonusMinutes) + Minutes;
    if (Bonus != FPlayTimeLedgerDay::ClampBonus(Bonus))
    {
        return false;
    }
    Today.BonusMinutes = static_cast<int32>(Bonus);
    GrantedToday += Minutes;
    Slot->AddBonus(Minutes);
    RefreshTexts(Clock->UtcNow());
    return true;
}

void FPlayTimeLedgerUser::SetSettings(const FPlayTimeLedgerUserSettings& InSettings)
{
    Settings = InSettings;
    ++SettingsVersion;
    if (Ledger)
    {
        Ledger->GetWriter().SubmitSettings(*Slot, Settings, SettingsVersion);
    }
    const double UtcNow = Clock->UtcNow();
    FollowZone(UtcNow);
    Schedule->ApplySettings(*Config, Settings, Calendar.GetZone(), UtcNow);
    RefreshTexts(UtcNow);
}

void FPlayTimeLedgerUser::ApplyAnswer(const FLedgerAnswer& Answer)
{
    const FLedgerUserSnapshot& Snapshot = Answer.Snapshot;
    if (Snapshot.Settings.IsSet() && Answer.SettingsVersion >= SettingsVersion &&
        Snapshot.Settings.GetValue() != Settings)
    {
        Settings = Snapshot.Settings.GetValue();
        FollowZone(Clock->UtcNow());
        Schedule->ApplySettings(*Config, Settings, Calendar.GetZone(), Clock->UtcNow());
    }
    const bool bMoved =
        Snapshot.Latest.IsSet() && Today.Day < Snapshot.Latest->Day && FollowStoredDay(Snapshot.Latest.GetValue());
    // The days before Today, the one the answer was for among them, make the week and the month.
    Schedule->GetTotals().TakeRecentDays(Snapshot.Recent, Today.Day, Config->WeekStartsOn);
    // An answer for a day this record has left keeps nothing of Today: the next flush answers for it.
    if (bMoved || Answer.Day != Today.Day)
    {
        return;
    }
    const double CountedSince = CountedToday - Answer.IncludedSeconds;
    Today.PlayedSeconds = Snapshot.Requested.PlayedSeconds + (CountedSince > 0.0 ? CountedSince : 0.0);
    TitlePlayedSeconds = Snapshot.TitlePlayedSeconds + (CountedSince > 0.0 ? CountedSince : 0.0);
    Today.BonusMinutes =
        FPlayTimeLedgerDay::ClampBonus(int64(Snapshot.Requested.BonusMinutes) + (GrantedToday - Answer.IncludedBonus));
}

bool FPlayTimeLedgerUser::FollowStoredDay(const FPlayTimeLedgerDay& Latest)
{
    const FCalendarDay ClockDay = Calendar.GetDay(Clock->UtcNow());
    const int64 DaysAhead = Latest.Day.ToDaysSinceEpoch() - ClockDay.ToDaysSinceEpoch();
    if (DaysAhead > Config->MaxClockBackDays)
    {
        if (!bWarnedClockError)
        {
            bWarnedClockError = true;
            CORE_LOG(LogPlayTimeLedger, Warning,
                     TEXT("User [%s]: a day is stored for %s, %lld days ahead of the clock's %s; taken for a clock "
                          "error, the day follows the clock"),
                     **UserKey, *Latest.Day.ToString(), static_cast<long long>(DaysAhead), *ClockDay.ToString());
        }
        return false;
    }
    // The wall clock is behind the latest day stored: that day goes on. What this record counted
    // before stays with the day it was counted in.
    MoveToDay(Latest.Day);
    Today = Latest;
    // The next answer, for this day, brings the title's share.
    TitlePlayedSeconds = 0.0;
    bExitRequested = false;
    return true;
}

void FPlayTimeLedgerUser::CountSince(double Now, double UtcNow)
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
    TitlePlayedSeconds += Counted;
    CountedToday += Counted;
    Slot->Add(Counted);
    if (UNLIKELY(Config->SessionMaxMinutes > 0))
    {
        Schedule->GetBreaks().Played(Counted, UtcNow);
    }
}

void FPlayTimeLedgerUser::FollowBreak(double UtcNow)
{
    const bool bNowOnBreak = Settings.bLimited && Schedule->GetBreaks().IsOnBreak(UtcNow);
    if (LIKELY(bNowOnBreak == bOnBreak))
    {
        return;
    }
    bOnBreak = bNowOnBreak;
    if (bOnBreak)
    {
        const double EndsUtc = Schedule->GetBreaks().GetBreakEndsUtc().GetValue();
        const double EndsLocal = EndsUtc + Calendar.GetZone().GetUtcOffsetSeconds(EndsUtc);
        LogLedgerNotice(*UserKey, TEXT("break"),
                        FString::Printf(TEXT("%d minutes of play without a break; play may go on at %s"),
                                        Config->SessionMaxMinutes,
                                        *FLocalCalendar::TimeOfDayText(LocalMinuteOf(static_cast<int64>(EndsLocal)))));
    }
    else
    {
        LogLedgerNotice(*UserKey, TEXT("break"), FString(TEXT("the break is over; play may go on")));
    }
}

bool FPlayTimeLedgerUser::RequestGrace()
{
    if (Config->GraceMinutes <= 0 || !IsHeldByLimit() || IsInGrace() || Settings.GraceDay == Today.Day)
    {
        return false;
    }
    FPlayTimeLedgerUserSettings Given = Settings;
    Given.GraceDay = Today.Day;
    SetSettings(Given);
    GraceEndsAtPlayedSeconds = Today.PlayedSeconds + Config->GraceMinutes * 60.0;
    LogLedgerNotice(*UserKey, TEXT("grace"),
                    FString::Printf(TEXT("%d minutes of grace to finish, at %d%% rewards, once today"),
                                    Config->GraceMinutes, static_cast<int32>(Config->GraceRate * 100.0 + 0.5)));
    return true;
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

void FPlayTimeLedgerUser::FollowZone(double UtcNow)
{
    if (Settings.TimeZone == CalendarZoneName)
    {
        return;
    }
    CalendarZoneName = Settings.TimeZone;
    // A name this machine does not know (FromName says so in the log) leaves the ledger's zone.
    FTimeZone Zone = LedgerCalendar.GetZone();
    if (!Settings.TimeZone.IsEmpty())
    {
        FTimeZone::FromName(Settings.TimeZone, Zone);
    }
    Calendar = FLocalCalendar(Zone, LedgerCalendar.GetDayStartsAtMinutes());
    CalendarDayStartUtc = 0.0;
    CalendarDayEndUtc = 0.0;
    const FCalendarDay ZoneDay = Calendar.GetDay(UtcNow);
    if (ZoneDay < Today.Day && CountedToday == 0.0 && GrantedToday == 0)
    {
        MoveToDay(ZoneDay);
        Today = FPlayTimeLedgerDay();
        Today.Day = ZoneDay;
        TitlePlayedSeconds = 0.0;
    }
    FollowCalendar(UtcNow);
}

void FPlayTimeLedgerUser::DropOldDates()
{
    const FCalendarDay Oldest = FCalendarDay::FromDaysSinceEpoch(Today.Day.ToDaysSinceEpoch() - Config->HistoryDays);
    if (Settings.Dates.GetEntries()[0].Day >= Oldest)
    {
        return;
    }
    FPlayTimeLedgerUserSettings Kept = Settings;
    Kept.Dates.DropBefore(Oldest);
    SetSettings(Kept);
}

void FPlayTimeLedgerUser::StartDay(const FCalendarDay& Day)
{
    // A date more than a week ahead is past the watch's horizon until about now.
    Schedule->GetWatch().Invalidate();
    Schedule->GetTotals().StartDay(Today, Day, Config->WeekStartsOn);
    MoveToDay(Day);
    Today = FPlayTimeLedgerDay();
    Today.Day = Day;
    TitlePlayedSeconds = 0.0;
    bExitRequested = false;
    GraceEndsAtPlayedSeconds = -1.0;
}

void FPlayTimeLedgerUser::MoveToDay(const FCalendarDay& Day)
{
    if (Ledger)
    {
        Ledger->GetWriter().MoveSlotToDay(*Slot, Day);
    }
    CountedToday = 0.0;
    GrantedToday = 0;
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

void FPlayTimeLedgerUser::FollowWindow(double UtcNow)
{
    FWindowWatch& Watch = Schedule->GetWatch();
    Watch.Update(UtcNow, Calendar.GetZone(), Schedule->GetRules());
    if (!Settings.bLimited)
    {
        return;
    }
    // The service's check pass warns once the reminder time is past; the moment before a close is
    // brought forward to, never pushed back.
    const TOptional<double> WarnAtUtc = Watch.GetWarnAtUtc(Config->WindowWarningMinutes);
    if (WarnAtUtc)
    {
        const double DueAt = FPlatformTime::Seconds() + (WarnAtUtc.GetValue() - UtcNow);
        if (!NextNotificationTime.IsSet() || NextNotificationTime.GetValue() > DueAt)
        {
            NextNotificationTime = DueAt;
        }
    }
    if (Ledger && Config->bRequestExitWhenSpent && Watch.TakeExitRequest())
    {
        Service.GameExitByRequest();
    }
}

void FPlayTimeLedgerUser::OnWarned()
{
    FWindowWatch& Watch = Schedule->GetWatch();
    const TOptional<double> WarnAtUtc = Watch.GetWarnAtUtc(Config->WindowWarningMinutes);
    if (WarnAtUtc && Clock->UtcNow() >= WarnAtUtc.GetValue())
    {
        Watch.MarkWarned();
    }
}

void FPlayTimeLedgerUser::RefreshTexts(double UtcNow)
{
    FPlayTimeLedgerTextState State;
    State.PlayedMinutes = GetPlayTimeMinutes();
    State.MinutesLeft = GetMinutesLeftToday();
    State.DayStartsAtMinutes = Calendar.GetDayStartsAtMinutes();
    if (Settings.bLimited)
    {
        Schedule->FillTextState(State, UtcNow, Config->WindowWarningMinutes);
    }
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
