/*
 * Keeps one user's play time for the current ledger day and derives from it the minutes left, the
 * limit that binds, the reward rate, and the notices and texts. Tick drives it: it merges a
 * waiting answer, counts elapsed time, follows break, calendar and window, then updates Facts,
 * looks for a due notice and refreshes the texts, each step reading what earlier ones set. Reasons
 * wait in DueReason and ExitDue until OnWarned tells them and clears both. Today holds the merged
 * totals, while CountedToday and GrantedToday hold this record's own share, which ApplyAnswer
 * needs to add what an answer did not yet include.
 */
#include "PlayTimeLedgerUser.h"

#include "PlayTimeLedgerLog.h"
#include "PlayTimeLimitImpl.h"
#include "Record/LedgerRecordContext.h"
#include "Record/LedgerUserSchedule.h"
#include "Schedule/ClockTime.h"
#include "Schedule/PeriodTotals.h"
#include "Texts/LedgerTextCatalog.h"
#include "Texts/NoticeTexts.h"
#include "Time/PlatformTime.h"
#include "Time/WallClock.h"
#include "Writer/LedgerWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
// There is no default label, so a compiler that warns about unhandled enumerators points here when
// a period is added. Today leaves the switch and becomes Day.
EPlayTimeLedgerLimit LimitOf(EBudgetPeriod Period)
{
    switch (Period)
    {
    case EBudgetPeriod::Week:
        return EPlayTimeLedgerLimit::Week;
    case EBudgetPeriod::Month:
        return EPlayTimeLedgerLimit::Month;
    case EBudgetPeriod::Today:
        break;
    }
    return EPlayTimeLedgerLimit::Day;
}

// A spent title cap is told with the same reason as a spent day, BudgetSpent; callers that must
// tell them apart have to look at the binding limit itself.
EPlayTimeLedgerNoticeReason StoppedReason(EPlayTimeLedgerLimit Limit)
{
    switch (Limit)
    {
    case EPlayTimeLedgerLimit::Week:
        return EPlayTimeLedgerNoticeReason::WeekSpent;
    case EPlayTimeLedgerLimit::Month:
        return EPlayTimeLedgerNoticeReason::MonthSpent;
    case EPlayTimeLedgerLimit::Window:
        return EPlayTimeLedgerNoticeReason::WindowClosed;
    case EPlayTimeLedgerLimit::Break:
        return EPlayTimeLedgerNoticeReason::BreakDue;
    case EPlayTimeLedgerLimit::Day:
    case EPlayTimeLedgerLimit::Title:
    case EPlayTimeLedgerLimit::None:
        break;
    }
    return EPlayTimeLedgerNoticeReason::BudgetSpent;
}

FPlayTimeLedgerLocalTime LocalTimeOf(int64 LocalSeconds)
{
    return FPlayTimeLedgerLocalTime{FCalendarDay::FromDaysSinceEpoch(LocalDayOf(LocalSeconds)),
                                    LocalMinuteOf(LocalSeconds)};
}

// The local minute at or after a UTC moment: from then on play is allowed again.
FPlayTimeLedgerLocalTime LocalMinuteFrom(const FTimeZone& Zone, double Utc)
{
    const int64 Local = static_cast<int64>(std::ceil(Utc)) + Zone.GetUtcOffsetSeconds(Utc);
    // Rounds up to a full minute: local second 61 becomes 120, while 120 stays 120. Rounding down
    // would name a minute in which play is still stopped.
    return LocalTimeOf((Local + 59) / 60 * 60);
}

// Whole minutes until a moment, rounded up as the budget's are: 10 from ten minutes before it on.
int32 MinutesUntil(double FromUtc, double ToUtc)
{
    const double Minutes = std::ceil((ToUtc - FromUtc) / 60.0);
    // The bound comes before the cast because converting a double outside int32's range is
    // undefined. A moment already past, or NaN, fails the comparison and gives 0.
    return Minutes > 0.0 ? static_cast<int32>(Minutes < 1e9 ? Minutes : 1e9) : 0;
}
} // namespace

FORCEINLINE int32 FPlayTimeLedgerUser::PlayedMinutes() const
{
    // A day holds at most a few thousand minutes; the bound only keeps a corrupt store value in range.
    const double Minutes = std::floor(Today.PlayedSeconds / 60.0);
    return Minutes > 0.0 ? static_cast<int32>(Minutes < 1e9 ? Minutes : 1e9) : 0;
}

// Weighs the limits that are counted in played minutes: day, title, week and month. Window and
// break are left to LimitsLeftAt and MinutesLeftAt, and NextOpens stays unset here. Unset Minutes
// mean that nothing counted applies.
FORCEINLINE FPlayTimeLedgerMinutesLeft FPlayTimeLedgerUser::ComputeMinutesLeft() const
{
    if (!Settings.bLimited)
    {
        return FPlayTimeLedgerMinutesLeft();
    }
    const FLimits& Resolved = GetLimits();
    TOptional<int32> TodayLeft;
    if (Resolved.Budget.IsSet())
    {
        // Summed in 64 bits so that a large budget plus a bonus cannot overflow. With a budget of
        // 120, a bonus of 30 and 100 played, 50 are left; with 200 played the result is held at 0.
        const int64 Left = int64(Resolved.Budget.GetValue()) + Today.BonusMinutes - PlayedMinutes();
        TodayLeft = static_cast<int32>(Left > 0 ? (Left < 1000000000 ? Left : 1000000000) : 0);
    }
    bool bTitleBinds = false;
    if (UNLIKELY(Config->TitleDailyMinutes.IsSet()))
    {
        // The title's cap within the day's; a bonus adds to the day, not to the title.
        const int32 TitleLeft =
            std::max(Config->TitleDailyMinutes.GetValue() - FPeriodTotals::WholeMinutes(TitlePlayedSeconds), 0);
        // On a tie the day keeps binding: with 20 left of both, the limit reported is Day. With no
        // day budget the title's cap binds by itself.
        bTitleBinds = !TodayLeft || TitleLeft < TodayLeft.GetValue();
        TodayLeft = bTitleBinds ? TOptional<int32>(TitleLeft) : TodayLeft;
    }
    const FMinutesLeft Left =
        Schedule->GetMinutesLeft(TodayLeft, Today.PlayedSeconds, Resolved.Weekly, Resolved.Monthly);
    // The schedule knows only today, week and month, so the title is put back in only when today's
    // figure won. A tighter week or month is still reported as such.
    const EPlayTimeLedgerLimit Binding = UNLIKELY(bTitleBinds) && Left.Binding == EBudgetPeriod::Today
                                             ? EPlayTimeLedgerLimit::Title
                                             : LimitOf(Left.Binding);
    return FPlayTimeLedgerMinutesLeft{Left.Minutes, Binding, {}};
}

// Collects what Facts were worked out from, for UpdateFacts to compare with the kept copy. The
// clock-driven minutes are added only while bFactsFollowClock is set, which keeps the usual
// comparison cheap.
FORCEINLINE FPlayTimeLedgerUser::FFactsInputs FPlayTimeLedgerUser::FactsInputsAt(double UtcNow) const
{
    FFactsInputs Inputs;
    Inputs.StateVersion = StateVersion;
    Inputs.WindowEvaluations = Schedule->GetWatch().GetEvaluations();
    Inputs.PlayedMinutes = PlayedMinutes();
    if (UNLIKELY(bFactsFollowClock))
    {
        AddClockMinutes(Inputs, UtcNow);
    }
    return Inputs;
}

FORCEINLINE TOptional<int32> FPlayTimeLedgerUser::BudgetMinutesLeft(int32 Played) const
{
    // The kept figure holds only for the same state version and the same played minute. While
    // facts follow the clock, title, week or month minutes can turn over in between, so the figure
    // is then computed anew.
    if (LIKELY(!bFactsFollowClock && FactsInputs.StateVersion == StateVersion && FactsInputs.PlayedMinutes == Played))
    {
        return FactsBudgetMinutes;
    }
    return GetBudgetLeft().Minutes;
}

// Cheapest checks first, and no clock is read: the answer is as fresh as the last evaluation of
// the window watch and the last FollowBreak. A user without limits is not held, whatever the
// window or break says.
FORCEINLINE bool FPlayTimeLedgerUser::HeldByLimit(int32 Played) const
{
    if (!Settings.bLimited)
    {
        return false;
    }
    if (!Schedule->GetWatch().GetState().IsPlayAllowed() || bOnBreak)
    {
        return true;
    }
    const TOptional<int32> Left = BudgetMinutesLeft(Played);
    return Left.IsSet() && Left.GetValue() <= 0;
}

// Adds the minutes that can turn over while the day's played minute stays the same. With 90
// seconds played today and 50 in the title, ten more seconds complete the title's first minute
// while the day still shows 1.
void FPlayTimeLedgerUser::AddClockMinutes(FFactsInputs& Inputs, double UtcNow) const
{
    if (Config->TitleDailyMinutes.IsSet())
    {
        Inputs.TitleMinutes = FPeriodTotals::WholeMinutes(TitlePlayedSeconds);
    }
    const FLimits& Resolved = GetLimits();
    if (Resolved.Weekly.IsSet() || Resolved.Monthly.IsSet())
    {
        Inputs.WeekMinutes = Schedule->GetTotals().WeekMinutes(Today.PlayedSeconds);
        Inputs.MonthMinutes = Schedule->GetTotals().MonthMinutes(Today.PlayedSeconds);
    }
    const FWindowWatch& Watch = Schedule->GetWatch();
    const TOptional<double> ChangeUtc = Watch.GetNextChangeUtc();
    if (Watch.GetState().State == EWindowState::Open && ChangeUtc)
    {
        Inputs.WindowMinutes = MinutesUntil(UtcNow, ChangeUtc.GetValue());
    }
}

// Context is read by the initialisers after it, and LedgerCalendar by Calendar's. Members are
// initialised in the order the class declares them, so the declarations must keep both ahead of
// their users.
FPlayTimeLedgerUser::FPlayTimeLedgerUser(const FLedgerRecordStart& Start)
    : FPlayTimeLimitUser(Start.UserId, FPlayTimeLimitOptionalTime(), 1.0f), Context(Start.Context),
      Service(Context->Service), Config(Context->Settings), LedgerCalendar(Context->Calendar), Calendar(LedgerCalendar),
      UserKey(Start.UserKey), Clock(Context->Writer->GetClock()), Slot(Start.Slot), Catalog(Context->Catalog),
      Schedule(Start.Schedule)
{
    const double UtcNow = Clock->UtcNow();
    Settings.bLimited = Config->bLimitedByDefault;
    Schedule->ApplySettings(*Config, Settings, Calendar.GetZone(), UtcNow);
    // The configured lengths are set first, then the context hands over the breaks it holds for
    // this user key; the destructor gives them back through KeepBreaks.
    Schedule->GetBreaks().Configure(Config->SessionMaxMinutes, Config->BreakMinutes);
    Context->TakeBreaks(*UserKey, Schedule->GetBreaks());
    LastCountTime = FPlatformTime::Seconds();
    LastActivityTime = LastCountTime;
    // Today needs a day before FollowCalendar runs, since that compares the calendar's day with
    // it. The totals start at zero and are filled by the first answer, which may already be
    // waiting in the slot.
    SetDay(FPlayTimeLedgerDay{Start.Day, 0.0, 0});
    Facts.UserId = Start.UserId;
    ResolveLanguage();
    FollowCalendar(UtcNow);
    if (Slot->HasAnswer())
    {
        ApplyAnswer(*Slot->TakeAnswer());
    }
    UpdateFacts(UtcNow);
    RefreshTexts(UtcNow);
}

FPlayTimeLedgerUser::~FPlayTimeLedgerUser()
{
    // Without a ledger the writer is not called and the breaks are not handed back.
    if (Context->GetLedger())
    {
        Context->KeepBreaks(*UserKey, Schedule->GetBreaks());
        Context->Writer->ReleaseSlot(*Slot);
    }
}

void FPlayTimeLedgerUser::Tick()
{
    if (UNLIKELY(Slot->HasAnswer()))
    {
        ApplyAnswer(*Slot->TakeAnswer());
    }
    const double UtcNow = Clock->UtcNow();
    // Counted before FollowCalendar, so that time played up to the day's boundary goes to the day
    // that is ending. After the change it would fall into the new day.
    CountSince(FPlatformTime::Seconds(), UtcNow);
    FollowBreak(UtcNow);
    FollowCalendar(UtcNow);
    if (UNLIKELY(!Settings.Dates.IsEmpty()) && Context->GetLedger() && Config->Store != EPlayTimeLedgerStore::Server)
    {
        DropOldDates();
    }
    FollowWindow(UtcNow);
    RequestExitWhenSpent();
    // Kept so that OnWarned can tell a changed rate from a plain reminder by comparing it with
    // LastKnownRewardRate.
    RateBeforePass = LastKnownRewardRate;
    UpdateFacts(UtcNow);
    FindDueNotice();
    // An exit due without a change of what stops play (a window closing on a spent day) still comes
    // in this pass, after its notice.
    if (UNLIKELY(ExitDue.IsSet()) && !DueReason)
    {
        RaiseInThisPass(ExitDue.GetValue());
    }
    RefreshTexts(UtcNow);
}

bool FPlayTimeLedgerUser::HasTimeLimit() const
{
    return Settings.bLimited;
}

int32 FPlayTimeLedgerUser::GetPlayTimeMinutes() const
{
    return PlayedMinutes();
}

bool FPlayTimeLedgerUser::IsHeldByLimit() const
{
    return HeldByLimit(PlayedMinutes());
}

// A held user gets 0, or the configured grace rate while grace lasts; grace changes the rate but
// does not lift the hold. Otherwise the tier for the played minutes decides, and no tier means the
// full rate of 1.
float FPlayTimeLedgerUser::GetRewardRate() const
{
    const int32 Played = PlayedMinutes();
    if (HeldByLimit(Played))
    {
        return UNLIKELY(IsInGrace()) ? static_cast<float>(Config->GraceRate) : 0.0f;
    }
    const FPlayTimeLimitConfigEntry* Tier = Service.GetConfigEntry(Played);
    return Tier ? Tier->RewardRate : 1.0f;
}

void FPlayTimeLedgerUser::ResolveLimits() const
{
    bLimitsStale = false;
    Limits.Budget = Schedule->GetRule(Today.Day).BudgetMinutes;
    // A user's own value wins whenever it is set, even a 0; only an unset one falls back to the
    // ledger's setting. The bonus is not part of these limits and is added in ComputeMinutesLeft.
    Limits.Weekly = Settings.WeeklyMinutes.IsSet() ? Settings.WeeklyMinutes : Config->WeeklyMinutes;
    Limits.Monthly = Settings.MonthlyMinutes.IsSet() ? Settings.MonthlyMinutes : Config->MonthlyMinutes;
}

TOptional<int32> FPlayTimeLedgerUser::GetBudgetMinutes() const
{
    return GetLimits().Budget;
}

TOptional<int32> FPlayTimeLedgerUser::GetWeeklyMinutes() const
{
    return GetLimits().Weekly;
}

TOptional<int32> FPlayTimeLedgerUser::GetMonthlyMinutes() const
{
    return GetLimits().Monthly;
}

TOptional<int32> FPlayTimeLedgerUser::GetMinutesLeftToday() const
{
    // The window and a due break bind too, as the header says; the budget's alone is GetBudgetLeft.
    return GetMinutesLeft().Minutes;
}

FPlayTimeLedgerMinutesLeft FPlayTimeLedgerUser::GetMinutesLeft() const
{
    return MinutesLeftAt(Clock->UtcNow());
}

int32 FPlayTimeLedgerUser::GetPlayedMinutesThisWeek() const
{
    return Schedule->GetTotals().WeekMinutes(Today.PlayedSeconds);
}

int32 FPlayTimeLedgerUser::GetPlayedMinutesThisMonth() const
{
    return Schedule->GetTotals().MonthMinutes(Today.PlayedSeconds);
}

// Lays a running break over the other limits. If the day is spent until tomorrow and the break
// ends tonight, the day stays the binding limit; if 30 minutes are left, the break binds with 0
// and its end becomes the opening. A spent limit with no known opening counts as the longer one.
FPlayTimeLedgerMinutesLeft FPlayTimeLedgerUser::MinutesLeftAt(double UtcNow) const
{
    FPlayTimeLedgerMinutesLeft Left = LimitsLeftAt(UtcNow);
    if (LIKELY(!bOnBreak))
    {
        return Left;
    }
    // Both spent: the one that gives time later binds, as with the window.
    const bool bLimitBindsLonger =
        Left.Minutes && Left.Minutes.GetValue() == 0 && (!Left.NextOpens || BreakEnds < *Left.NextOpens);
    if (!bLimitBindsLonger)
    {
        Left.Minutes = 0;
        Left.Binding = EPlayTimeLedgerLimit::Break;
        Left.NextOpens = BreakEnds;
    }
    return Left;
}

// Takes the counted limits first, with the moment each renews, then lets the window replace them
// if it is tighter. Unset Minutes in the result mean no limit, which callers must not confuse with
// 0.
FPlayTimeLedgerMinutesLeft FPlayTimeLedgerUser::LimitsLeftAt(double UtcNow) const
{
    FPlayTimeLedgerMinutesLeft Left;
    if (!Settings.bLimited)
    {
        return Left;
    }
    const FPlayTimeLedgerMinutesLeft Budget = GetBudgetLeft();
    if (Budget.Minutes)
    {
        Left.Minutes = Budget.Minutes;
        Left.Binding = Budget.Binding;
        // Days, weeks and months all turn at this minute, not necessarily at midnight, so every
        // opening below carries it.
        const int32 StartsAt = Calendar.GetDayStartsAtMinutes();
        switch (Budget.Binding)
        {
        case EPlayTimeLedgerLimit::Day:
        case EPlayTimeLedgerLimit::Title:
            Left.NextOpens = FPlayTimeLedgerLocalTime{Today.Day.Next(), StartsAt};
            break;
        case EPlayTimeLedgerLimit::Week:
            // The first day of the current week plus seven: with weeks starting on Monday, a
            // Wednesday gives the Monday five days later.
            Left.NextOpens =
                FPlayTimeLedgerLocalTime{FCalendarDay::FromDaysSinceEpoch(
                                             FirstDayOfWeek(Today.Day, Config->WeekStartsOn).ToDaysSinceEpoch() + 7),
                                         StartsAt};
            break;
        case EPlayTimeLedgerLimit::Month:
            Left.NextOpens =
                FPlayTimeLedgerLocalTime{Today.Day.Month == 12 ? FCalendarDay{Today.Day.Year + 1, 1, 1}
                                                               : FCalendarDay{Today.Day.Year, Today.Day.Month + 1, 1},
                                         StartsAt};
            break;
        case EPlayTimeLedgerLimit::None:
        case EPlayTimeLedgerLimit::Window:
        case EPlayTimeLedgerLimit::Break:
            break;
        }
    }
    const FWindowWatch& Watch = Schedule->GetWatch();
    const FWindowState& Window = Watch.GetState();
    if (LIKELY(Window.State == EWindowState::Any))
    {
        return Left;
    }
    const TOptional<double> ChangeUtc = Watch.GetNextChangeUtc();
    // An open window without a known end has nothing to count down to, so the counted limits stand
    // as they are.
    if (Window.State == EWindowState::Open && !ChangeUtc)
    {
        return Left;
    }
    const int32 WindowLeft = Window.State == EWindowState::Closed ? 0 : MinutesUntil(UtcNow, ChangeUtc.GetValue());
    TOptional<FPlayTimeLedgerLocalTime> Opens;
    if (Window.State == EWindowState::Closed && Window.NextChange)
    {
        Opens = LocalTimeOf(Window.NextChange.GetValue());
    }
    // Both spent: the one that gives time later binds, since play starts again only then.
    const bool bBinds =
        !Left.Minutes || WindowLeft < Left.Minutes.GetValue() ||
        (WindowLeft == 0 && Left.Minutes.GetValue() == 0 && (!Opens || (Left.NextOpens && *Left.NextOpens < *Opens)));
    // On an equal count above 0 the counted limit stays: with 10 minutes left of both the budget
    // and the window, the budget and its opening are reported.
    if (!bBinds)
    {
        return Left;
    }
    if (Window.State == EWindowState::Open)
    {
        // The opening after the close, looked up only while the window binds.
        const FWindowState AfterClose = Schedule->GetRules().Evaluate(Window.NextChange.GetValue());
        if (AfterClose.NextChange)
        {
            Opens = LocalTimeOf(AfterClose.NextChange.GetValue());
        }
    }
    Left.Minutes = WindowLeft;
    Left.Binding = EPlayTimeLedgerLimit::Window;
    Left.NextOpens = Opens;
    return Left;
}

FPlayTimeLedgerMinutesLeft FPlayTimeLedgerUser::GetBudgetLeft() const
{
    return ComputeMinutesLeft();
}

bool FPlayTimeLedgerUser::IsIdle() const
{
    return IsIdleAt(FPlatformTime::Seconds());
}

// A timeout of 0 or less turns idling off. The time comes from the caller so that CountSince
// judges the same moment it counts to.
bool FPlayTimeLedgerUser::IsIdleAt(double Now) const
{
    return Config->IdleTimeoutSeconds > 0.0 && Now - LastActivityTime > Config->IdleTimeoutSeconds;
}

void FPlayTimeLedgerUser::NotifyActivity()
{
    LastActivityTime = FPlatformTime::Seconds();
}

// All or nothing: a grant that would leave the allowed bonus range is refused and changes nothing,
// rather than being cut to fit. Minutes may be negative, which takes bonus away.
bool FPlayTimeLedgerUser::GrantBonusMinutes(int32 Minutes)
{
    const int64 Bonus = int64(Today.BonusMinutes) + Minutes;
    if (Bonus != FPlayTimeLedgerDay::ClampBonus(Bonus))
    {
        return false;
    }
    Today.BonusMinutes = static_cast<int32>(Bonus);
    MarkFactsStale();
    // The record's own share, apart from the total: ApplyAnswer adds to the stored bonus whatever
    // of this the answer did not include.
    GrantedToday += Minutes;
    Slot->AddBonus(Minutes);
    const double UtcNow = Clock->UtcNow();
    UpdateFacts(UtcNow);
    RefreshTexts(UtcNow);
    return true;
}

// Makes the settings current, numbers them and hands them to the writer. The zone must follow
// before ApplySettings, which takes the calendar's zone, and the facts and texts come last because
// they read the results of both.
void FPlayTimeLedgerUser::SetSettings(const FPlayTimeLedgerUserSettings& InSettings)
{
    Settings = InSettings;
    MarkLimitsStale();
    // Lets ApplyAnswer recognise an answer made before this change. Without the step, such an
    // answer would put the old settings back.
    ++SettingsVersion;
    if (Context->GetLedger())
    {
        Context->Writer->SubmitSettings(*Slot, Settings, SettingsVersion);
    }
    const double UtcNow = Clock->UtcNow();
    FollowZone(UtcNow);
    Schedule->ApplySettings(*Config, Settings, Calendar.GetZone(), UtcNow);
    ResolveLanguage();
    UpdateFacts(UtcNow);
    RefreshTexts(UtcNow);
}

// Merges what the store knows with what this record has counted since. Settings come first, since
// a new zone can move the day; then the day, then the totals, which fit only if the answer was for
// the day the record is now in.
void FPlayTimeLedgerUser::ApplyAnswer(const FLedgerAnswer& Answer)
{
    const FLedgerUserSnapshot& Snapshot = Answer.Snapshot;
    // What an answer after the first changes was changed by another process.
    const bool bFirstAnswer = !bHasAnswer;
    bHasAnswer = true;
    // The week's and month's totals and the bonus may change, and the day with them.
    MarkFactsStale();
    const int32 BonusBefore = Today.BonusMinutes;
    // An answer with a lower version predates a change made here, so its settings are ignored
    // while its totals are still used.
    if (Snapshot.Settings.IsSet() && Answer.SettingsVersion >= SettingsVersion &&
        Snapshot.Settings.GetValue() != Settings)
    {
        Settings = Snapshot.Settings.GetValue();
        MarkLimitsStale();
        FollowZone(Clock->UtcNow());
        Schedule->ApplySettings(*Config, Settings, Calendar.GetZone(), Clock->UtcNow());
        ResolveLanguage();
        if (!bFirstAnswer)
        {
            RaiseInThisPass(EPlayTimeLedgerNoticeReason::ChangedElsewhere);
        }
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
    // What was counted after the answer's share was taken. With 300 seconds counted, 240 included
    // and 1000 stored, 60 are added and the day stands at 1060. Taking the stored value alone
    // would lose those 60.
    const double CountedSince = CountedToday - Answer.IncludedSeconds;
    Today.PlayedSeconds = Snapshot.Requested.PlayedSeconds + (CountedSince > 0.0 ? CountedSince : 0.0);
    TitlePlayedSeconds = Snapshot.TitlePlayedSeconds + (CountedSince > 0.0 ? CountedSince : 0.0);
    // The same merge for the bonus: 45 stored, 30 granted here and 15 of them included make 60.
    // The difference may be negative, as a grant can be, so it is not held at 0.
    Today.BonusMinutes =
        FPlayTimeLedgerDay::ClampBonus(int64(Snapshot.Requested.BonusMinutes) + (GrantedToday - Answer.IncludedBonus));
    // Grants made here that the answer lacked were added back above, so they do not count as a
    // change from elsewhere.
    if (!bFirstAnswer && Today.BonusMinutes != BonusBefore)
    {
        RaiseInThisPass(EPlayTimeLedgerNoticeReason::ChangedElsewhere);
    }
}

// Takes over a stored day later than the record's, and returns whether it did. The distance is
// measured from the clock's day, not from Today. With MaxClockBackDays at 1, a day one ahead is
// followed and one two ahead is refused.
bool FPlayTimeLedgerUser::FollowStoredDay(const FPlayTimeLedgerDay& Latest)
{
    const FCalendarDay ClockDay = Calendar.GetDay(Clock->UtcNow());
    const int64 DaysAhead = Latest.Day.ToDaysSinceEpoch() - ClockDay.ToDaysSinceEpoch();
    if (DaysAhead > Config->MaxClockBackDays)
    {
        // Told once per record, since each later answer could bring the same day again.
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
    SetDay(Latest);
    // The day taken over may ask for its own exit.
    bExitRequested = false;
    return true;
}

void FPlayTimeLedgerUser::CountSince(double Now, double UtcNow)
{
    const double Gap = Now - LastCountTime;
    // Moved on before the checks below, so that a paused or idle stretch is dropped. Otherwise the
    // whole stretch would be counted at once when play resumes.
    LastCountTime = Now;
    // Written so that a clock that went back, or NaN, counts nothing.
    if (!(Gap > 0.0) || bPaused || IsIdleAt(Now))
    {
        return;
    }
    // One pass adds at most the configured gap: with a cap of 60 seconds, an hour's stall counts
    // as 60.
    const double Counted = Gap < Config->MaxCountedGapSeconds ? Gap : Config->MaxCountedGapSeconds;
    // The four sums must grow together: the day's total, the title's, the share ApplyAnswer
    // subtracts from, and the slot's amount for the writer.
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
    // A user without limits is not on a break, so lifting the limits during one ends it here in
    // the next pass.
    const bool bNowOnBreak = Settings.bLimited && Schedule->GetBreaks().IsOnBreak(UtcNow);
    if (LIKELY(bNowOnBreak == bOnBreak))
    {
        return;
    }
    bOnBreak = bNowOnBreak;
    MarkFactsStale();
    if (bOnBreak)
    {
        // Looked up once a break: the zone's conversion may lock.
        BreakEnds = LocalMinuteFrom(Calendar.GetZone(), Schedule->GetBreaks().GetBreakEndsUtc().GetValue());
    }
}

// Gives grace once a ledger day, and only to a user who is already held. The day is kept in the
// settings, so the refusal also holds wherever those settings are loaded again.
bool FPlayTimeLedgerUser::RequestGrace()
{
    if (Config->GraceMinutes <= 0 || !IsHeldByLimit() || IsInGrace() || Settings.GraceDay == Today.Day)
    {
        return false;
    }
    // Measured in played time, not clock time: at 7200 seconds with 10 minutes of grace it ends at
    // 7800, and a pause uses none of it.
    GraceEndsAtPlayedSeconds = Today.PlayedSeconds + Config->GraceMinutes * 60.0;
    Facts.GrantedMinutes = Config->GraceMinutes;
    // Raised before SetSettings, which refreshes the texts: they show the grace only if its reason
    // and minutes are already in place.
    RaiseInThisPass(EPlayTimeLedgerNoticeReason::GraceGiven);
    FPlayTimeLedgerUserSettings Given = Settings;
    Given.GraceDay = Today.Day;
    SetSettings(Given);
    return true;
}

void FPlayTimeLedgerUser::FollowCalendar(double UtcNow)
{
    // The end is exclusive, so the first second of the next day already falls through to the
    // lookup.
    if (LIKELY(UtcNow >= CalendarDayStartUtc && UtcNow < CalendarDayEndUtc))
    {
        return;
    }
    const FCalendarDay CalendarDay = Calendar.GetDay(UtcNow);
    CalendarDayStartUtc = Calendar.GetDayStartUtc(CalendarDay);
    // Asked from the calendar instead of adding 86400 seconds, because a day on which the zone
    // changes its clocks is 23 or 25 hours long.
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
    // Kept even when the name turns out to be unknown, so that the lookup and its warning are not
    // repeated until the name changes.
    CalendarZoneName = Settings.TimeZone;
    // A name this machine does not know (kept by another machine, or its tz database is missing)
    // leaves the ledger's zone.
    FTimeZone Zone = LedgerCalendar.GetZone();
    if (!Settings.TimeZone.IsEmpty() && !FTimeZone::FromName(Settings.TimeZone, Zone))
    {
        CORE_LOG(LogPlayTimeLedger, Warning,
                 TEXT("User [%s]: the time zone [%s] is no zone of this machine's tz database; the ledger's zone "
                      "applies"),
                 **UserKey, *Settings.TimeZone);
    }
    Calendar = FLocalCalendar(Zone, LedgerCalendar.GetDayStartsAtMinutes());
    MarkFactsStale();
    // Start and end equal make an empty range, which forces FollowCalendar below to work out the
    // day in the new zone.
    CalendarDayStartUtc = 0.0;
    CalendarDayEndUtc = 0.0;
    const FCalendarDay ZoneDay = Calendar.GetDay(UtcNow);
    // Going back a day is allowed only while this record has neither counted nor granted anything.
    // Otherwise it stays in the later day until the new zone reaches it.
    if (ZoneDay < Today.Day && CountedToday == 0.0 && GrantedToday == 0)
    {
        MoveToDay(ZoneDay);
        SetDay(FPlayTimeLedgerDay{ZoneDay, 0.0, 0});
    }
    FollowCalendar(UtcNow);
}

void FPlayTimeLedgerUser::DropOldDates()
{
    const FCalendarDay Oldest = FCalendarDay::FromDaysSinceEpoch(Today.Day.ToDaysSinceEpoch() - Config->HistoryDays);
    // Needs at least one entry, which Tick checks, and relies on the first being the oldest. With
    // HistoryDays at 30 and today 31 March, the oldest day kept is 1 March.
    if (Settings.Dates.GetEntries()[0].Day >= Oldest)
    {
        return;
    }
    // Changed in a copy and passed to SetSettings, so that the shorter list gets a version and
    // reaches the writer like any other change.
    FPlayTimeLedgerUserSettings Kept = Settings;
    Kept.Dates.DropBefore(Oldest);
    SetSettings(Kept);
}

void FPlayTimeLedgerUser::StartDay(const FCalendarDay& Day)
{
    // A date more than a week ahead is past the watch's horizon until about now.
    Schedule->GetWatch().Invalidate();
    // Must run while Today still holds the finished day, because its time goes into the week's and
    // month's totals; SetDay below replaces it.
    Schedule->GetTotals().StartDay(Today, Day, Config->WeekStartsOn);
    MoveToDay(Day);
    SetDay(FPlayTimeLedgerDay{Day, 0.0, 0});
    bExitRequested = false;
    GraceEndsAtPlayedSeconds = -1.0;
    // Forgotten so that a limit still in force on the new day, such as a spent week, is told
    // again, and so that a break ended by the day's change raises no BreakOver.
    BlockedBy = EPlayTimeLedgerLimit::None;
}

// Points the slot at another day and restarts the record's own share. It leaves Today alone, so
// callers set the day right after it; a share carried over would be added to the wrong day's
// total.
void FPlayTimeLedgerUser::MoveToDay(const FCalendarDay& Day)
{
    if (Context->GetLedger())
    {
        Context->Writer->MoveSlotToDay(*Slot, Day);
    }
    CountedToday = 0.0;
    GrantedToday = 0;
}

void FPlayTimeLedgerUser::RequestExitWhenSpent()
{
    if (bExitRequested || !Context->GetLedger() || !Config->bRequestExitWhenSpent)
    {
        return;
    }
    const TOptional<int32> Left = GetBudgetLeft().Minutes;
    if (!Left.IsSet() || Left.GetValue() > 0)
    {
        return;
    }
    // Set whether or not the context grants the request, so this record asks once a day. A bonus
    // granted and spent later that day brings no second request.
    bExitRequested = true;
    if (Context->TakeExitRequest(*UserKey, Today.Day))
    {
        // FollowWindow runs earlier in the same pass, so if both ask for an exit the budget's
        // reason replaces WindowClosed.
        ExitDue = StoppedReason(GetBudgetLeft().Binding);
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
        // Turns a UTC moment into the platform timer's scale, in which NextNotificationTime is
        // kept: a warning due 300 seconds from now lands at the timer's present value plus 300.
        const double DueAt = FPlatformTime::Seconds() + (WarnAtUtc.GetValue() - UtcNow);
        if (!NextNotificationTime.IsSet() || NextNotificationTime.GetValue() > DueAt)
        {
            NextNotificationTime = DueAt;
        }
    }
    // TakeExitRequest stands last so that the watch is asked only when the exit can be acted on.
    if (Context->GetLedger() && Config->bRequestExitWhenSpent && Watch.TakeExitRequest())
    {
        ExitDue = EPlayTimeLedgerNoticeReason::WindowClosed;
    }
}

// Settles the reason, raises the notice and then requests any exit due. A reason raised earlier
// wins over a closing window, and that over a changed rate; a plain reminder is what remains.
void FPlayTimeLedgerUser::OnWarned()
{
    FWindowWatch& Watch = Schedule->GetWatch();
    const TOptional<double> WarnAtUtc = Watch.GetWarnAtUtc(Config->WindowWarningMinutes);
    const double UtcNow = Clock->UtcNow();
    const bool bWindowWarning = WarnAtUtc && UtcNow >= WarnAtUtc.GetValue();
    if (bWindowWarning)
    {
        Watch.MarkWarned();
    }
    if (DueReason)
    {
        Facts.Reason = DueReason.GetValue();
    }
    else if (bWindowWarning)
    {
        Facts.Reason = EPlayTimeLedgerNoticeReason::WindowClosing;
    }
    else
    {
        Facts.Reason = LastKnownRewardRate != RateBeforePass ? EPlayTimeLedgerNoticeReason::RateChanged
                                                             : EPlayTimeLedgerNoticeReason::Reminder;
    }
    DueReason.Reset();
    // The answer's texts go back to the day's, and GrantedMinutes below to 0.
    bTextsStale = true;
    Facts.RewardRate = LastKnownRewardRate;
    Facts.LocalNow = LocalNowAt(UtcNow);
    const bool bExit = ExitDue.IsSet();
    // Cleared before anyone is called, so the same exit is not requested again by a later warning.
    ExitDue.Reset();
    if (!Context->GetLedger())
    {
        return;
    }
    // A copy: a subscriber may change this record (a grant, a setting) while the others are called.
    const FPlayTimeLedgerNotice Notice = Facts;
    // Cleared before the notice goes out: a subscriber may answer a request during the call, and
    // clearing afterwards would wipe the minutes and note it just set.
    Facts.GrantedMinutes = 0;
    Facts.Note.Empty();
    Context->RaiseNotice(Notice);
    if (bExit)
    {
        Context->RequestExit(Notice);
    }
}

FPlayTimeLedgerLocalTime FPlayTimeLedgerUser::LocalNowAt(double UtcNow) const
{
    return LocalTimeOf(static_cast<int64>(std::floor(UtcNow)) + Calendar.GetZone().GetUtcOffsetSeconds(UtcNow));
}

// Works the facts out again only when something they depend on has changed, since Tick calls this
// each pass.
void FPlayTimeLedgerUser::UpdateFacts(double UtcNow)
{
    const bool bSame = LIKELY(!bFactsFollowClock)
                           ? FactsInputs.StateVersion == StateVersion && FactsInputs.PlayedMinutes == PlayedMinutes() &&
                                 FactsInputs.WindowEvaluations == Schedule->GetWatch().GetEvaluations()
                           : FactsInputsAt(UtcNow) == FactsInputs;
    if (UNLIKELY(!bSame))
    {
        WorkOutFacts(UtcNow);
        const FWindowWatch& Watch = Schedule->GetWatch();
        // Decided anew after each change, as settings or the window may have altered it. It must
        // be set before FactsInputsAt below, which reads it; otherwise the kept inputs would lack
        // the minutes the next comparison needs.
        bFactsFollowClock = Config->TitleDailyMinutes.IsSet() || GetLimits().Weekly.IsSet() ||
                            GetLimits().Monthly.IsSet() ||
                            (Watch.GetState().State == EWindowState::Open && Watch.GetNextChangeUtc());
        FactsInputs = FactsInputsAt(UtcNow);
        // The figure BudgetMinutesLeft hands out until the inputs change.
        FactsBudgetMinutes = GetBudgetLeft().Minutes;
        bTextsStale = true;
    }
    if (DueReason)
    {
        Facts.Reason = DueReason.GetValue();
    }
}

void FPlayTimeLedgerUser::WorkOutFacts(double UtcNow)
{
    Facts.PlayedMinutes = PlayedMinutes();
    Facts.Left = MinutesLeftAt(UtcNow);
    Facts.bPlayAllowed = !Facts.Left.Minutes || Facts.Left.Minutes.GetValue() > 0;
    Facts.WindowCloses.Reset();
    const FWindowState& Window = Schedule->GetWatch().GetState();
    if (Settings.bLimited && Window.State == EWindowState::Open && Window.NextChange)
    {
        Facts.WindowCloses = LocalTimeOf(Window.NextChange.GetValue());
    }
}

// Compares this pass's facts with what was told before, so UpdateFacts has to run first. A change
// from one limit to another is told as well, not only the step from allowed to stopped.
void FPlayTimeLedgerUser::FindDueNotice()
{
    const EPlayTimeLedgerLimit Blocked = Facts.bPlayAllowed ? EPlayTimeLedgerLimit::None : Facts.Left.Binding;
    if (Blocked != BlockedBy)
    {
        const bool bBreakOver = BlockedBy == EPlayTimeLedgerLimit::Break;
        BlockedBy = Blocked;
        if (Blocked != EPlayTimeLedgerLimit::None)
        {
            RaiseInThisPass(StoppedReason(Blocked));
        }
        else if (bBreakOver)
        {
            RaiseInThisPass(EPlayTimeLedgerNoticeReason::BreakOver);
        }
    }
    const TArray<int32>& Warnings = Config->Notices.BudgetWarningMinutes;
    // Relies on the warnings being sorted from the largest down: above the first, none can be due,
    // and the loop below stops at the first one not reached.
    if (!Facts.bPlayAllowed || !Facts.Left.Minutes || Warnings.IsEmpty() || Facts.Left.Minutes.GetValue() > Warnings[0])
    {
        return;
    }
    // On a new day the marks are read from the context, so a record made again on the same day
    // does not repeat warnings already given.
    if (UNLIKELY(LowMarksDay != Today.Day))
    {
        LowMarksDay = Today.Day;
        LowMarks = Context->GetLedger() ? Context->DayMarks.Get(*UserKey, Today.Day) : 0;
    }
    // Settings made in code may hold more than the marks have room for; those past it are not told.
    const int32 NumWarnings = std::min(Warnings.Num(), FPlayTimeLedgerNoticeSettings::MaxWarnings);
    uint32 Crossed = 0;
    // One bit per warning: with warnings at 30, 10 and 5 and 8 minutes left, bits 0 and 1 give 3.
    // If 30 was told before, only bit 1 is new; if neither was, one notice covers both. The bits
    // must fit a uint32, which bounds how large MaxWarnings may be.
    for (int32 Index = 0; Index < NumWarnings && Facts.Left.Minutes.GetValue() <= Warnings[Index]; ++Index)
    {
        Crossed |= 1u << Index;
    }
    if (LIKELY((Crossed & ~LowMarks) == 0))
    {
        return;
    }
    LowMarks |= Crossed;
    if (Context->GetLedger() && Context->DayMarks.Take(*UserKey, Today.Day, Crossed) != 0)
    {
        RaiseInThisPass(Facts.Left.Binding == EPlayTimeLedgerLimit::Window ? EPlayTimeLedgerNoticeReason::WindowClosing
                                                                           : EPlayTimeLedgerNoticeReason::BudgetLow);
    }
}

// Only BudgetLow gives way to a reason already due. Any other replaces it, so of several raised
// before the warning the last one is told.
void FPlayTimeLedgerUser::RaiseInThisPass(EPlayTimeLedgerNoticeReason Reason)
{
    // A stop outranks a warning found in the same pass.
    if (!DueReason || Reason != EPlayTimeLedgerNoticeReason::BudgetLow)
    {
        DueReason = Reason;
        Facts.Reason = Reason;
        bTextsStale = true;
    }
    // Due before this pass's time, so the service warns in it.
    NextNotificationTime = std::numeric_limits<double>::lowest();
}

// Replaces whatever reason is due, even a stop. The texts are only marked here and are rebuilt by
// the next RefreshTexts.
void FPlayTimeLedgerUser::RaiseRequestAnswered(int32 GrantedMinutes, const FString& Note)
{
    Facts.GrantedMinutes = GrantedMinutes;
    Facts.Note = Note;
    DueReason = EPlayTimeLedgerNoticeReason::RequestAnswered;
    Facts.Reason = EPlayTimeLedgerNoticeReason::RequestAnswered;
    bTextsStale = true;
    NextNotificationTime = std::numeric_limits<double>::lowest();
}

void FPlayTimeLedgerUser::ResolveLanguage()
{
    Context->ResolveLanguage(Settings.Language, Language, Locale);
    bTextsStale = true;
}

// Filters twice: first by the stale flag, then by comparing with the facts last shown, so strings
// are built only when they could differ.
void FPlayTimeLedgerUser::RefreshTexts(double UtcNow)
{
    if (LIKELY(!bTextsStale))
    {
        return;
    }
    bTextsStale = false;
    // The answer to a request, or the grace given, is told while its notice is due; the texts then go
    // back to the day's.
    const bool bAnswerDue =
        DueReason == TOptional<EPlayTimeLedgerNoticeReason>(EPlayTimeLedgerNoticeReason::RequestAnswered) ||
        DueReason == TOptional<EPlayTimeLedgerNoticeReason>(EPlayTimeLedgerNoticeReason::GraceGiven);
    // LocalNow is left out on purpose of the comparison: it moves with the clock, and including it
    // would rebuild the texts far more often.
    const auto SameTexts = [&](const FPlayTimeLedgerNotice& Shown) {
        return Shown.PlayedMinutes == Facts.PlayedMinutes && Shown.Left == Facts.Left &&
               Shown.bPlayAllowed == Facts.bPlayAllowed && Shown.WindowCloses == Facts.WindowCloses &&
               bShownAnswer == bAnswerDue && Shown.GrantedMinutes == Facts.GrantedMinutes && ShownLocale == Locale;
    };
    // Facts worked out again may still show the same texts.
    if (LIKELY(ShownFacts.IsSet()) && SameTexts(ShownFacts.GetValue()))
    {
        return;
    }
    Facts.LocalNow = LocalNowAt(UtcNow);
    ShownFacts = Facts;
    ShownLocale = Locale;
    bShownAnswer = bAnswerDue;
    FPlayTimeLedgerTexts Texts;
    BuildNoticeTexts(*Catalog, Language, Locale, Facts, bAnswerDue, Texts);
    // Runs on the finished texts, so the context has the last word before they are moved into the
    // warning strings.
    Context->BuildTexts(*UserId, Facts, Texts);
    WarningText1 = std::move(Texts.Played);
    WarningText2 = std::move(Texts.Left);
    WarningText3 = std::move(Texts.Reset);
}
