// FPlayTimeLedgerUser: the user record that FPlayTimeLedger::CreateUserRecord gives the play-time
// service. It counts the seconds a user plays from one check pass to the next (not while idle or
// paused, a long gap only up to MaxCountedGapSeconds), answers the service's queries from the day's
// budget and the service's tier table, and keeps its three texts current. Its minutes are the
// account's: what the store answered at the last flush (every session and process, every device on
// a shared store), plus what this record counted since; its settings follow the store's too. The
// ledger writes what it counts; game code reads it:
//
//   if (const FPlayTimeLedgerUser* Record = Ledger->FindUser(*UserId))
//   {
//       const TOptional<int32> Left = Record->GetMinutesLeftToday();
//   }
//
// Game thread only. The record never goes back to an earlier day than the latest one stored for
// its user when that day is at most MaxClockBackDays ahead of the clock, so setting the wall clock
// back keeps counting into that day. Tick allocates nothing unless the texts change (once a minute
// at most), the day rolls over or the store's answer arrives (once a flush).
#pragma once

#include "Containers/Optional.h"
#include "PlayTimeLedgerApi.h"
#include "PlayTimeLedgerDay.h"
#include "PlayTimeLedgerNotice.h"
#include "PlayTimeLedgerTexts.h"
#include "PlayTimeLedgerUserSettings.h"
#include "PlayTimeLimitUser.h"
#include "Strings/String.h"
#include "Templates/SharedPointer.h"
#include "Time/CalendarDay.h"
#include "Time/LocalCalendar.h"

#include <atomic>

class FLedgerRecordContext;
class FLedgerTextCatalog;
class FLedgerUserSchedule;
class FPlayTimeLimitImpl;
struct FLedgerAnswer;
struct FLedgerClock;
struct FLedgerRecordStart;
struct FLedgerSlot;
struct FPlayTimeLedgerSettings;

class PLAYTIMELEDGER_API FPlayTimeLedgerUser : public FPlayTimeLimitUser
{
public:
    FPlayTimeLedgerUser(const FPlayTimeLedgerUser&) = delete;
    FPlayTimeLedgerUser& operator=(const FPlayTimeLedgerUser&) = delete;
    // Hands what is not yet written to the ledger, which writes it on its writer thread.
    ~FPlayTimeLedgerUser() override;

    void Tick() override;
    bool HasTimeLimit() const override;
    int32 GetPlayTimeMinutes() const override;
    // 0.0 also while a limited user's play window is closed.
    float GetRewardRate() const override;
    // Broadcasts the notice of this warning (FPlayTimeLedger::OnNotice), then makes the exit request
    // the pass found due. The window's last warning counts once it came at or after the warning moment
    // before the close.
    void OnWarned() override;

    // "Local:Ann": the id's type and text, the record's key in the store.
    const FString& GetUserKey() const { return *UserKey; }
    const FCalendarDay& GetDay() const { return Today.Day; }
    // Stored and counted, earlier sessions of the day included.
    double GetPlayedSecondsToday() const { return Today.PlayedSeconds; }
    // The same of this game's title alone (TitleId).
    double GetTitlePlayedSecondsToday() const { return TitlePlayedSeconds; }
    int32 GetBonusMinutesToday() const { return Today.BonusMinutes; }
    const FPlayTimeLedgerUserSettings& GetSettings() const { return Settings; }
    // The day's budget as the rules by date give it (PlayTimeLedgerDates.h); unset when there is none.
    TOptional<int32> GetBudgetMinutes() const;
    // The user's own caps, else the INI's; unset when there is none.
    TOptional<int32> GetWeeklyMinutes() const;
    TOptional<int32> GetMonthlyMinutes() const;
    // The least of what today's budget, the weekly and the monthly cap leave and the minutes until the
    // play window closes (0 while it is closed or a break is due). Unset when the user has none of
    // them or no limit; never below zero.
    TOptional<int32> GetMinutesLeftToday() const;
    // The same with the limit that binds and when it next gives time.
    FPlayTimeLedgerMinutesLeft GetMinutesLeft() const;
    // Whole minutes played this week and this month, today's included.
    int32 GetPlayedMinutesThisWeek() const;
    int32 GetPlayedMinutesThisMonth() const;
    // The record's state as its texts and its next notice show it; Reason is the last notice's.
    const FPlayTimeLedgerNotice& GetNotice() const { return Facts; }
    // The catalog language of the texts: the user's own, else the ledger's.
    const FString& GetLanguage() const { return Language; }
    bool IsIdle() const;
    bool IsPaused() const { return bPaused; }
    // A break is due after SessionMaxMinutes of continuous play (limited users only).
    bool IsOnBreak() const { return bOnBreak; }
    // Whether a limit (closed window, no minutes left, a due break) holds the rate at 0 now.
    bool IsHeldByLimit() const;
    // Grace granted by RequestGrace and not yet played out.
    bool IsInGrace() const { return Today.PlayedSeconds < GraceEndsAtPlayedSeconds; }

protected:
    // Only the ledger makes records (a class of its own derives from this one); the stored day and
    // settings come with the slot's answers.
    explicit FPlayTimeLedgerUser(const FLedgerRecordStart& Start);

    // Below: the calls only the ledger and its console make.

    // What the budget and the caps leave, the window aside: Binding is Day, Week or Month, NextOpens unset.
    FPlayTimeLedgerMinutesLeft GetBudgetLeft() const;
    // The notice of the answer to the user's request, in the next check pass.
    void RaiseRequestAnswered(int32 GrantedMinutes, const FString& Note);
    void NotifyActivity();
    void SetPaused(bool bInPaused) { bPaused = bInPaused; }
    // Grace of GraceMinutes at GraceRate, when a limit holds and no grace was given today.
    bool RequestGrace();
    // False, changing nothing, when today's bonus would pass +/- FPlayTimeLedgerDay::MaxBonusMinutes.
    bool GrantBonusMinutes(int32 Minutes);
    void SetSettings(const FPlayTimeLedgerUserSettings& InSettings);

private:
    FPlayTimeLedgerMinutesLeft MinutesLeftAt(double UtcNow) const;
    // The same, a due break aside.
    FPlayTimeLedgerMinutesLeft LimitsLeftAt(double UtcNow) const;

    void ApplyAnswer(const FLedgerAnswer& Answer);
    // A stored day ahead of the record's: the clock was set back (the day goes on) or, further
    // ahead than MaxClockBackDays, is wrong (one Warning; the day follows the clock). True when moved.
    bool FollowStoredDay(const FPlayTimeLedgerDay& Latest);
    void CountSince(double Now, double UtcNow);
    // Follows the due break, which holds the rate at 0 and binds the minutes left until it is over.
    void FollowBreak(double UtcNow);
    void FollowCalendar(double UtcNow);
    // Takes the user's own zone, or the ledger's, when it changed. A record that counted nothing yet
    // moves to the zone's day, earlier or later; else the day goes on until the zone's next one.
    void FollowZone(double UtcNow);
    void StartDay(const FCalendarDay& Day);
    // One-off days older than HistoryDays leave the user's settings, and so the store.
    void DropOldDates();
    // Hands the slot's seconds over for the day they were counted in; the slot then counts into Day.
    void MoveToDay(const FCalendarDay& Day);
    void RefreshTexts(double UtcNow);
    void RequestExitWhenSpent();
    // The user's local time at UtcNow; looks the zone up, which may lock: for notices and texts only.
    FPlayTimeLedgerLocalTime LocalNowAt(double UtcNow) const;
    // The facts of the notice as of UtcNow, worked out again when their inputs changed.
    void UpdateFacts(double UtcNow);
    // The same, the reason aside, whatever the inputs.
    void WorkOutFacts(double UtcNow);
    // Finds what this pass must tell (a spent limit, a closed window, minutes running low) and makes
    // the service warn in it.
    void FindDueNotice();
    void RaiseInThisPass(EPlayTimeLedgerNoticeReason Reason);
    void ResolveLanguage();
    // Follows the play window: the warning before a close as a reminder due at the warning moment,
    // the exit request once per closed stretch.
    void FollowWindow(double UtcNow);
    bool IsIdleAt(double Now) const;

    // The ledger's, which this record outlives when game code keeps it past the ledger's shut-down.
    const TSharedRef<FLedgerRecordContext> Context;
    FPlayTimeLimitImpl& Service;
    const TSharedRef<const FPlayTimeLedgerSettings> Config;
    // The ledger's calendar, and the one the user's days follow: in the user's own zone when they have one.
    const FLocalCalendar LedgerCalendar;
    FLocalCalendar Calendar;
    FString CalendarZoneName;
    const TSharedRef<const FString> UserKey;
    // The calendar time to go by: the server's where it decides, else the machine's.
    const TSharedRef<const FLedgerClock> Clock;
    // Where counted seconds and grants go until the writer takes them, and where its answers come.
    const TSharedRef<FLedgerSlot> Slot;
    // The ledger's texts, which a record that outlives the ledger keeps using.
    const TSharedRef<const FLedgerTextCatalog> Catalog;
    // Counted and granted for Today by this record, all of it handed to the slot: an answer that
    // includes part of it adds the rest.
    double CountedToday = 0.0;
    int64 GrantedToday = 0;
    // Grows with each settings change of this record: an answer read before the latest change does
    // not undo it.
    int64 SettingsVersion = 0;
    bool bWarnedClockError = false;

    // The budget (the rules by date give it) and caps that apply on Today.Day: the user's own, else the
    // INI's.
    struct FLimits
    {
        TOptional<int32> Budget;
        TOptional<int32> Weekly;
        TOptional<int32> Monthly;
    };
    // Worked out again once the day or the settings change (SetDay, MarkLimitsStale): every pass asks
    // for them several times.
    const FLimits& GetLimits() const
    {
        if (UNLIKELY(bLimitsStale))
        {
            ResolveLimits();
        }
        return Limits;
    }
    void MarkLimitsStale()
    {
        bLimitsStale = true;
        MarkFactsStale();
    }
    // What the facts are worked out from changed, beyond the minutes the clock moves on (played, the
    // open window's): the next UpdateFacts works them out again.
    void MarkFactsStale() { ++StateVersion; }
    // Today becomes Day (or the day Day holds): every change of Today's day goes through here. The
    // title's seconds of it come with the next answer.
    void SetDay(const FPlayTimeLedgerDay& Day)
    {
        Today = Day;
        TitlePlayedSeconds = 0.0;
        MarkLimitsStale();
    }
    void ResolveLimits() const;
    // What the facts were last worked out from; a pass whose inputs are the same keeps them.
    struct FFactsInputs
    {
        uint64 StateVersion = 0;
        uint32 WindowEvaluations = 0;
        int32 PlayedMinutes = 0;
        // Each 0 unless the facts follow the clock's minutes beyond the played ones (AddClockMinutes).
        int32 TitleMinutes = 0;
        int32 WeekMinutes = 0;
        int32 MonthMinutes = 0;
        int32 WindowMinutes = 0;
        bool operator==(const FFactsInputs&) const = default;
    };
    FORCEINLINE FFactsInputs FactsInputsAt(double UtcNow) const;
    // A title's cap, a weekly or monthly cap, an open window's close: the minutes that bind.
    void AddClockMinutes(FFactsInputs& Inputs, double UtcNow) const;
    // The budget's minutes left at Played minutes as the facts have them while their inputs hold, else
    // worked out now.
    FORCEINLINE TOptional<int32> BudgetMinutesLeft(int32 Played) const;
    FORCEINLINE bool HeldByLimit(int32 Played) const;
    // Inline, defined where they are called: an exported member is called through the PLT and never
    // inlined, and every pass asks for these several times.
    FORCEINLINE int32 PlayedMinutes() const;
    FORCEINLINE FPlayTimeLedgerMinutesLeft ComputeMinutesLeft() const;

    FPlayTimeLedgerUserSettings Settings;
    FPlayTimeLedgerDay Today;
    // Today's seconds of this title, within Today.PlayedSeconds.
    double TitlePlayedSeconds = 0.0;
    mutable FLimits Limits;
    // Set when Settings or Today's day change.
    mutable bool bLimitsStale = true;
    const TSharedRef<FLedgerUserSchedule> Schedule;
    // UTC bounds of the calendar day the wall clock was last in; outside them the day is looked up again.
    double CalendarDayStartUtc = 0.0;
    double CalendarDayEndUtc = 0.0;

    double LastCountTime = 0.0;
    double LastActivityTime = 0.0;
    bool bPaused = false;
    bool bOnBreak = false;
    // When the due (or last) break is over, in the user's local time, to the minute after.
    FPlayTimeLedgerLocalTime BreakEnds;
    // Grace lasts until Today's played seconds reach this; below zero: none.
    double GraceEndsAtPlayedSeconds = -1.0;
    // Set once the exit request for Today was made (or found made by an earlier record).
    bool bExitRequested = false;
    // The exit request found due in this pass, and why; made in OnWarned after the notice.
    TOptional<EPlayTimeLedgerNoticeReason> ExitDue;
    // What the next notice tells; unset: the warning's own cause (rate changed, reminder).
    TOptional<EPlayTimeLedgerNoticeReason> DueReason;
    // The rate before this pass, which tells a rate change from a reminder.
    float RateBeforePass = 1.0f;
    // The limit that stopped play when last looked at; None while play is allowed.
    EPlayTimeLedgerLimit BlockedBy = EPlayTimeLedgerLimit::None;
    // BudgetWarningMinutes' entries told today, by index, as the ledger's marks for Today say.
    uint32 LowMarks = 0;
    FCalendarDay LowMarksDay{0, 0, 0};
    bool bHasAnswer = false;
    FString Language;
    // The locale that formats the texts' times ("en-GB"); its language is Language's.
    FString Locale;
    FPlayTimeLedgerNotice Facts;
    // Grows with every MarkFactsStale; never the 0 of FactsInputs before the first.
    uint64 StateVersion = 1;
    FFactsInputs FactsInputs;
    // Whether FactsInputs holds clock minutes beyond the played ones.
    bool bFactsFollowClock = false;
    TOptional<int32> FactsBudgetMinutes;
    // Set when the facts were worked out again, the locale may have changed or a due answer's notice
    // came or went: the next RefreshTexts compares what its texts show.
    bool bTextsStale = true;
    // What the texts were built from; unset until the first Tick.
    TOptional<FPlayTimeLedgerNotice> ShownFacts;
    FString ShownLocale;
    bool bShownAnswer = false;
};
