// FPlayTimeLedger: a ready user record for the play-time service that counts, keeps and budgets each
// user's play time, and the store it keeps them in. A game binds the service's factory to it:
//
//   if (FPlayTimeLedger* Ledger = FPlayTimeLedger::Get())
//   {
//       Service->OnRequestCreateUser.BindRaw(Ledger, &FPlayTimeLedger::CreateUserRecord);
//   }
//   ...every frame, while the user plays:  Ledger->NotifyActivity(*UserId);
//
// The PlayTimeLedger module makes the running ledger when [PlayTimeLedger] bEnabled=True and ends it
// at shut-down; Get() answers it in between. Everything here runs on the game thread. The store is
// used only by the ledger's writer thread, which writes the counted seconds every
// FlushIntervalSeconds, when a record goes away and at shut-down; the game thread waits on it only
// when a user registers (the day is read once, with a short timeout) and for HISTORY.
//
// Shutdown (or the destructor) unregisters the users whose records it made from the service, since
// their code goes away with this library, then writes what is left and waits for the write.
#pragma once

#include "Containers/Array.h"
#include "Containers/Optional.h"
#include "Online/UniqueNetId.h"
#include "PlayTimeLedgerApi.h"
#include "PlayTimeLedgerDay.h"
#include "PlayTimeLedgerNotice.h"
#include "PlayTimeLedgerSettings.h"
#include "PlayTimeLedgerTexts.h"
#include "PlayTimeLedgerTimeRequest.h"
#include "PlayTimeLedgerUser.h"
#include "PlayTimeLedgerUserSettings.h"
#include "Templates/SharedPointer.h"
#include "Ticker/Ticker.h"
#include "Time/LocalCalendar.h"

#include <memory>

class FLedgerDeviceMailbox;
class FLedgerParentLock;
class FLedgerRecordContext;
class FLedgerWriter;
class FPlayTimeLimitImpl;
class ILedgerStore;

class PLAYTIMELEDGER_API FPlayTimeLedger
{
public:
    // The ledger the module runs; null while the module is not loaded or not enabled.
    static FPlayTimeLedger* Get();

    // Opens the store that Settings names (on the writer thread) and starts flushing.
    FPlayTimeLedger(FPlayTimeLimitImpl& InService, const FPlayTimeLedgerSettings& InSettings);
    ~FPlayTimeLedger();
    FPlayTimeLedger(const FPlayTimeLedger&) = delete;
    FPlayTimeLedger& operator=(const FPlayTimeLedger&) = delete;

    // The service's factory: a new record for UserId, its day read from the store. Never null.
    FPlayTimeLimitUser* CreateUserRecord(const FUniqueNetId& UserId);

    // The game says the user is playing; without it for IdleTimeoutSeconds the user is idle.
    void NotifyActivity(const FUniqueNetId& UserId);
    void SetPaused(const FUniqueNetId& UserId, bool bPaused);
    // With Store=server the setters below and GrantBonusMinutes change nothing and answer false, with
    // one Warning naming the parents' page: the family server keeps the limits.
    bool AreLimitsKeptByServer() const;

    // For today only, kept; negative minutes cut today's time. False when UserId has no ledger record,
    // or (changing nothing) when today's bonus would pass +/- FPlayTimeLedgerDay::MaxBonusMinutes.
    bool GrantBonusMinutes(const FUniqueNetId& UserId, int32 Minutes);
    // Asks for the account's totals and settings now instead of at the next flush; they land in a
    // later check pass (the game thread never waits). False when UserId has no ledger record.
    bool Refresh(const FUniqueNetId& UserId);
    // The user's own budget, kept; unset goes back to the INI's. False when UserId has no ledger record.
    bool SetBudgetMinutes(const FUniqueNetId& UserId, const TOptional<int32>& Minutes);
    // Whether the limit applies to the user, kept. False when UserId has no ledger record.
    bool SetTimeLimited(const FUniqueNetId& UserId, bool bLimited);
    // The user's own play windows for one weekday, or for every day (dropping their weekdays) when
    // Day is unset; kept. False when UserId has no ledger record.
    bool SetWindows(const FUniqueNetId& UserId, const FPlayTimeLedgerDayWindows& Windows,
                    const TOptional<EDayOfWeek>& Day);
    // The user's own weekly or monthly cap, kept; unset goes back to the INI's. False when UserId has
    // no ledger record.
    bool SetWeeklyMinutes(const FUniqueNetId& UserId, const TOptional<int32>& Minutes);
    bool SetMonthlyMinutes(const FUniqueNetId& UserId, const TOptional<int32>& Minutes);
    // The user's own time zone (an IANA name the caller checked with FTimeZone::FromName), kept; empty
    // goes back to the INI's. False when UserId has no ledger record.
    bool SetTimeZone(const FUniqueNetId& UserId, const FString& ZoneName);
    // The user's own one-off day: the fields Rule sets replace the date's; kept. ClearDate drops the
    // user's entry for the date (the INI's stays). False when UserId has no ledger record.
    bool SetDate(const FUniqueNetId& UserId, const FCalendarDay& Day, const FPlayTimeLedgerDayRule& Rule);
    bool ClearDate(const FUniqueNetId& UserId, const FCalendarDay& Day);
    // When a limit ended (a closed window, no minutes left, a due break): up to GraceMinutes more at
    // GraceRate, counted like any play, to finish a match or reach a save point. Once per user and day,
    // kept with the user's settings. False when UserId has no ledger record, no limit holds,
    // GraceMinutes is 0 or today's grace was given, and with Store=server, where the family server
    // keeps the limits.
    bool RequestGrace(const FUniqueNetId& UserId);
    // GraceMinutes when Day is the day of the user's latest grace (their record's settings); else 0.
    int32 GetGraceMinutes(const FUniqueNetId& UserId, const FCalendarDay& Day) const;
    // The user's own language of texts ("de", "de-AT", "zh-Hans"), kept; empty goes back to the
    // ledger's. False, changing nothing, when UserId has no ledger record or no catalog serves Language.
    bool SetLanguage(const FUniqueNetId& UserId, const FString& Language);
    // Tells the user their request for time was answered (GrantedMinutes 0: refused; Note from the
    // parent): a RequestAnswered notice in the next check pass. Grants nothing itself. False when
    // UserId has no ledger record.
    bool RaiseRequestAnswered(const FUniqueNetId& UserId, int32 GrantedMinutes, const FString& Note);
    // The user's own settings whole, kept: what the setters above each change one field of. False,
    // changing nothing, when UserId has no ledger record or Settings' language is new and no catalog serves it.
    bool SetUserSettings(const FUniqueNetId& UserId, const FPlayTimeLedgerUserSettings& Settings);
    // Unset when the user has no record or no limit, or none of the budget, the caps and the play
    // window limits them (see FPlayTimeLedgerUser::GetMinutesLeftToday).
    TOptional<int32> GetMinutesLeftToday(const FUniqueNetId& UserId) const;

    // Up to NumDays stored days of the user, newest first, what this process has not yet written
    // included. Waits for the writer thread (a short timeout); false when it did not answer.
    bool ReadHistory(const FUniqueNetId& UserId, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays);
    // The same, with each title's share of those days (newest day first, titles by name).
    bool ReadHistory(const FUniqueNetId& UserId, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                     TArray<FPlayTimeLedgerTitleDay>& OutTitles);

    // Store=server: trades a parent's one-time pairing code for this device's token, on the writer
    // thread (the game thread does not wait); the log says how it went. False, with a Warning, when
    // the store is not the family server.
    bool Pair(const FString& Code);
    // Store=server: asks the parents for Minutes (1 to MaxRequestMinutes) more today for the user, with
    // a note of at most MaxRequestNoteChars. While a request waits the ledger flushes every
    // PendingRequestFlushSeconds; the answer comes through OnTimeRequestAnswered and a log line.
    // False, with a Warning, without a record, a family server or with values out of range.
    bool RequestMoreTime(const FUniqueNetId& UserId, int32 Minutes, const FString& Note);
    static constexpr int32 MaxRequestMinutes = 240;
    static constexpr int32 MaxRequestNoteChars = 200;
    static constexpr double PendingRequestFlushSeconds = 2.0;

    // Local stores with ParentPinHash: opens the console's changing commands for 10 minutes when Pin
    // is the parents' PIN (5 wrong ones lock it for 5 minutes). Logs the outcome, never the PIN. True
    // when the commands are open (also when no PIN is set).
    bool UnlockChanges(const FString& Pin);
    // Whether the console's changing commands may run now as far as the parent PIN goes.
    bool AreChangesUnlocked() const;

    // Asks the writer thread to write everything counted so far, within a tenth of a second. Costs the
    // game thread one atomic store, which is all a due flush adds to a frame.
    void Flush();
    // Unregisters this ledger's users from the service, writes what is left and waits for it. Also
    // run by the destructor; a second call does nothing.
    void Shutdown();

    FPlayTimeLedgerUser* FindUser(const FUniqueNetId& UserId);
    const FPlayTimeLedgerUser* FindUser(const FUniqueNetId& UserId) const;
    // Registration order until a record goes away: it leaves the list at once, the last record
    // taking its place.
    const TArray<FPlayTimeLedgerUser*>& GetUsers() const;
    const FPlayTimeLedgerSettings& GetSettings() const { return *Settings; }
    const FLocalCalendar& GetCalendar() const { return Calendar; }
    FPlayTimeLimitImpl& GetService() const { return Service; }

    // Has the last word on every record's texts; see PlayTimeLedgerTexts.h.
    FOnBuildLedgerTexts OnBuildTexts;
    // Each record's notices, in the frame the service warns about it (see PlayTimeLedgerNotice.h).
    FOnPlayTimeLedgerNotice OnNotice;
    // A spent limit or a closed window asks for the exit (bRequestExitWhenSpent): broadcast with the
    // notice that says for whom and why, right after it and before the service's OnGameExitByRequest.
    FOnPlayTimeLedgerExitRequest OnExitRequest;
    // The parents' answers to this device's requests for more time (Store=server).
    FOnPlayTimeLedgerTimeRequestAnswered OnTimeRequestAnswered;

private:
    // On Store, which the writer thread then owns.
    FPlayTimeLedger(FPlayTimeLimitImpl& InService, const FPlayTimeLedgerSettings& InSettings,
                    const TSharedRef<ILedgerStore>& Store);

    bool TickFlush(float DeltaTime);
    // Applies Change to a copy of the user's settings, gives the record the result and keeps it.
    template <typename ChangeType> bool ChangeSettings(const FUniqueNetId& UserId, ChangeType&& Change);
    // Whether a user's own language (empty: the ledger's) is one a catalog serves.
    bool ServesLanguage(const FString& Language) const;
    // Logs and broadcasts the parents' answers that the writer left; the one place they reach the game.
    void DeliverTimeRequestAnswers();

    FPlayTimeLimitImpl& Service;
    const TSharedRef<const FPlayTimeLedgerSettings> Settings;
    const FLocalCalendar Calendar;
    TSharedRef<FLedgerWriter> Writer;
    FTSTicker::FDelegateHandle FlushTickerHandle;
    // Where the family server's store leaves its answers; null for the other stores.
    TSharedPtr<FLedgerDeviceMailbox> DeviceMailbox;
    std::unique_ptr<FLedgerParentLock> ParentLock;
    double NextFlushTime = 0.0;
    bool bShutDown = false;

    // The records and what they share with the ledger; they may outlive it when game code holds them.
    const TSharedRef<FLedgerRecordContext> Records;
};
