/*
 * Connects the play-time service with the ledger's store: it creates user records, passes changes
 * on to them and times the flushes. Store work is handed to a writer with its own thread, as flush
 * requests, history reads or closures, and results come back through slots, shared reads or the
 * device mailbox. A core ticker starts the periodic flushes and delivers the parents' answers.
 * Changes to a user's settings meet in ChangeSettings, which refuses them where the server keeps
 * the limits. Shutdown takes the records out of the service before it stops the writer, and the
 * destructor runs it if nobody has.
 */
#include "PlayTimeLedger.h"

#include "Console/LedgerChangeGate.h"
#include "Guard/LedgerParentLock.h"
#include "Online/UniqueNetIdString.h"
#include "PlayTimeLedgerLog.h"
#include "PlayTimeLimitImpl.h"
#include "Record/LedgerRecord.h"
#include "Record/LedgerRecordContext.h"
#include "Record/LedgerUserSchedule.h"
#include "Store/LedgerDevice.h"
#include "Store/LedgerStoreSeam.h"
#include "Texts/LedgerTextCatalog.h"
#include "Time/PlatformTime.h"
#include "Time/WallClock.h"
#include "Writer/LedgerWriter.h"

#include <algorithm>
#include <cmath>

namespace
{
// Real seconds the game thread waits for a user's day when a record starts; past it the record starts
// from what this process knows and takes the store's answer when it comes.
constexpr double RegistrationReadTimeoutSeconds = 0.5;
// Real seconds the console waits for HISTORY.
constexpr double HistoryReadTimeoutSeconds = 2.0;

// Gives "Local:Ann" for the id Ann of type Local. ReadHistory needs this form for users without a
// record, so it must equal the key under which the store keeps their days.
FString MakeUserKeyText(const FUniqueNetId& UserId)
{
    return UserId.GetType().ToString() + TEXT(":") + UserId.ToString();
}
} // namespace

FPlayTimeLedger::FPlayTimeLedger(FPlayTimeLimitImpl& InService, const FPlayTimeLedgerSettings& InSettings)
    : FPlayTimeLedger(InService, InSettings, FLedgerStoreSeam::TakeStore(InSettings))
{}

// Records is handed Settings, Calendar and Writer, and members are initialised in the order the
// class declares them, so those three must stay declared before it.
FPlayTimeLedger::FPlayTimeLedger(FPlayTimeLimitImpl& InService, const FPlayTimeLedgerSettings& InSettings,
                                 const TSharedRef<ILedgerStore>& Store)
    : Service(InService), Settings(MakeShared<const FPlayTimeLedgerSettings>(InSettings)),
      Calendar(InSettings.MakeCalendar()),
      Writer(MakeShared<FLedgerWriter>(Store, InSettings.ResolveOutboxPath(), InSettings.TitleId)),
      // The PIN guards local stores; the family server keeps its limits itself.
      ParentLock(std::make_unique<FLedgerParentLock>(
          InSettings.Store == EPlayTimeLedgerStore::Server ? FString() : InSettings.ParentPinHash)),
      Records(MakeShared<FLedgerRecordContext>(*this, InService, Settings, Calendar, Writer,
                                               FLedgerTextCatalog::Load(InSettings.Notices.GameLocalization)))
{
    // The mailbox was made with the store, so taking it races nothing on the writer thread.
    if (ILedgerDevice* Device = Store->GetDevice())
    {
        // A store without a device leaves DeviceMailbox unset. TickFlush, Pair and RequestMoreTime
        // test it to learn whether there is a device to talk to.
        DeviceMailbox = Device->GetMailbox();
    }
    NextFlushTime = FPlatformTime::Seconds() + Settings->FlushIntervalSeconds;
    // The delegate holds a bare pointer to this object, so Shutdown has to remove the ticker
    // before the object goes. A delay of 0 calls TickFlush on every tick, and TickFlush itself
    // decides when a flush is due.
    FlushTickerHandle =
        FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateRaw(this, &FPlayTimeLedger::TickFlush), 0.0f);
}

FPlayTimeLedger::~FPlayTimeLedger()
{
    Shutdown();
}

FPlayTimeLimitUser* FPlayTimeLedger::CreateUserRecord(const FUniqueNetId& UserId)
{
    const TSharedRef<const FString> UserKey = Records->FindOrAddKey(UserId);
    // The slot and the record below get this same value, so they start on one day even when
    // midnight passes during the wait.
    const FCalendarDay Day = Calendar.GetDay(Writer->GetClock()->UtcNow());
    // The first flush with the slot reads the user back, what this process counted for them before included.
    const TSharedRef<FLedgerSlot> Slot = Writer->AddSlot(*UserKey, Day);
    // A timeout is no failure: the record is created all the same and shares the slot, through
    // which the store's answer can still arrive.
    if (!Writer->WaitForAnswer(*Slot, RegistrationReadTimeoutSeconds))
    {
        CORE_LOG(LogPlayTimeLedger, Log, TEXT("User [%s]: the store did not answer in time; its day comes later"),
                 **UserKey);
    }
    // Nothing here deletes the record, so the caller takes it over as its owner. Records lists it
    // only so that Find and GetUsers see it.
    FLedgerRecord* Record =
        new FLedgerRecord(FLedgerRecordStart{Records, FUniqueNetIdString::Create(UserId.ToString(), UserId.GetType()),
                                             UserKey, Slot, Day, MakeShared<FLedgerUserSchedule>()});
    Records->Add(*Record);
    return Record;
}

FPlayTimeLedgerUser* FPlayTimeLedger::FindUser(const FUniqueNetId& UserId)
{
    return Records->Find(UserId);
}

const FPlayTimeLedgerUser* FPlayTimeLedger::FindUser(const FUniqueNetId& UserId) const
{
    return Records->Find(UserId);
}

const TArray<FPlayTimeLedgerUser*>& FPlayTimeLedger::GetUsers() const
{
    return Records->GetUsers();
}

void FPlayTimeLedger::NotifyActivity(const FUniqueNetId& UserId)
{
    // An unregistered user is passed over without a message, here and in SetPaused.
    if (FLedgerRecord* Record = Records->Find(UserId))
    {
        Record->NotifyActivity();
    }
}

void FPlayTimeLedger::SetPaused(const FUniqueNetId& UserId, bool bPaused)
{
    if (FLedgerRecord* Record = Records->Find(UserId))
    {
        Record->SetPaused(bPaused);
    }
}

bool FPlayTimeLedger::AreLimitsKeptByServer() const
{
    return Settings->Store == EPlayTimeLedgerStore::Server;
}

bool FPlayTimeLedger::GrantBonusMinutes(const FUniqueNetId& UserId, int32 Minutes)
{
    FLedgerRecord* Record = Records->Find(UserId);
    // The record is looked up first, so an unknown user does not trigger the server's refusal.
    // False may thus mean no record, a server store or the record's own refusal, and callers that
    // need to know which must test beforehand, as RunGrant does.
    if (!Record || FLedgerChangeGate::RefusedByServer(*Settings, TEXT("PlayTimeLedger")))
    {
        return false;
    }
    return Record->GrantBonusMinutes(Minutes);
}

bool FPlayTimeLedger::Refresh(const FUniqueNetId& UserId)
{
    if (!FindUser(UserId))
    {
        return false;
    }
    // The flush is not limited to this user, whose id only decides whether to ask for one. True
    // means that a flush was requested, not that new numbers have arrived.
    Writer->FlushNow();
    return true;
}

// Applies Change to a copy of the record's settings and hands the copy back in one SetSettings
// call, so the record sees a finished change and never a half-made one. False means no record or a
// server store. The parents' PIN is asked by the console's MayChange and not here.
template <typename ChangeType> bool FPlayTimeLedger::ChangeSettings(const FUniqueNetId& UserId, ChangeType&& Change)
{
    FLedgerRecord* Record = Records->Find(UserId);
    if (!Record || FLedgerChangeGate::RefusedByServer(*Settings, TEXT("PlayTimeLedger")))
    {
        return false;
    }
    FPlayTimeLedgerUserSettings Changed = Record->GetSettings();
    Change(Changed);
    Record->SetSettings(Changed);
    return true;
}

bool FPlayTimeLedger::SetBudgetMinutes(const FUniqueNetId& UserId, const TOptional<int32>& Minutes)
{
    // An unset value drops the user's own budget, while 0 is a budget of no minutes. The lambda
    // may capture by reference because ChangeSettings calls it before it returns.
    return ChangeSettings(UserId,
                          [&Minutes](FPlayTimeLedgerUserSettings& Changed) { Changed.BudgetMinutes = Minutes; });
}

bool FPlayTimeLedger::SetTimeLimited(const FUniqueNetId& UserId, bool bLimited)
{
    return ChangeSettings(UserId, [bLimited](FPlayTimeLedgerUserSettings& Changed) { Changed.bLimited = bLimited; });
}

bool FPlayTimeLedger::SetWindows(const FUniqueNetId& UserId, const FPlayTimeLedgerDayWindows& Windows,
                                 const TOptional<EDayOfWeek>& Day)
{
    return ChangeSettings(UserId, [&](FPlayTimeLedgerUserSettings& Changed) { Changed.Windows.Set(Windows, Day); });
}

bool FPlayTimeLedger::SetWeeklyMinutes(const FUniqueNetId& UserId, const TOptional<int32>& Minutes)
{
    return ChangeSettings(UserId,
                          [&Minutes](FPlayTimeLedgerUserSettings& Changed) { Changed.WeeklyMinutes = Minutes; });
}

bool FPlayTimeLedger::SetMonthlyMinutes(const FUniqueNetId& UserId, const TOptional<int32>& Minutes)
{
    return ChangeSettings(UserId,
                          [&Minutes](FPlayTimeLedgerUserSettings& Changed) { Changed.MonthlyMinutes = Minutes; });
}

bool FPlayTimeLedger::SetTimeZone(const FUniqueNetId& UserId, const FString& ZoneName)
{
    return ChangeSettings(UserId, [&ZoneName](FPlayTimeLedgerUserSettings& Changed) { Changed.TimeZone = ZoneName; });
}

bool FPlayTimeLedger::SetDate(const FUniqueNetId& UserId, const FCalendarDay& Day, const FPlayTimeLedgerDayRule& Rule)
{
    return ChangeSettings(UserId, [&](FPlayTimeLedgerUserSettings& Changed) { Changed.Dates.Set(Day, Rule); });
}

bool FPlayTimeLedger::ClearDate(const FUniqueNetId& UserId, const FCalendarDay& Day)
{
    return ChangeSettings(UserId, [&Day](FPlayTimeLedgerUserSettings& Changed) { Changed.Dates.Clear(Day); });
}

bool FPlayTimeLedger::RequestGrace(const FUniqueNetId& UserId)
{
    FLedgerRecord* Record = Records->Find(UserId);
    // RequestGrace comes last, since it is the only one of the three steps that acts on the
    // record.
    return Record && !FLedgerChangeGate::RefusedByServer(*Settings, TEXT("PlayTimeLedger grace")) &&
           Record->RequestGrace();
}

int32 FPlayTimeLedger::GetGraceMinutes(const FUniqueNetId& UserId, const FCalendarDay& Day) const
{
    const FPlayTimeLedgerUser* Record = FindUser(UserId);
    // A record keeps a single grace day. With GraceDay 2026-12-31 and 10 grace minutes that date
    // gives 10 and every other date 0, so older days in HISTORY show no grace.
    return Record && Record->GetSettings().GraceDay == Day ? Settings->GraceMinutes : 0;
}

bool FPlayTimeLedger::ServesLanguage(const FString& Language) const
{
    // An empty language is the absence of a choice and is accepted; any other must resolve to a
    // catalog.
    return Language.IsEmpty() || !Records->Catalog->Resolve(Language).IsEmpty();
}

bool FPlayTimeLedger::SetLanguage(const FUniqueNetId& UserId, const FString& Language)
{
    return ServesLanguage(Language) &&
           ChangeSettings(UserId, [&Language](FPlayTimeLedgerUserSettings& Changed) { Changed.Language = Language; });
}

bool FPlayTimeLedger::SetUserSettings(const FUniqueNetId& UserId, const FPlayTimeLedgerUserSettings& Settings)
{
    const FPlayTimeLedgerUser* Record = FindUser(UserId);
    // The language is checked only when it differs from the record's. A user whose present
    // language has no catalog can therefore still have other settings changed. An unknown user
    // skips this test and is refused by ChangeSettings. The parameter hides the member named
    // Settings throughout this method.
    if (Record && Settings.Language != Record->GetSettings().Language && !ServesLanguage(Settings.Language))
    {
        return false;
    }
    return ChangeSettings(UserId, [&Settings](FPlayTimeLedgerUserSettings& Changed) { Changed = Settings; });
}

TOptional<int32> FPlayTimeLedger::GetMinutesLeftToday(const FUniqueNetId& UserId) const
{
    const FPlayTimeLedgerUser* Record = FindUser(UserId);
    // An unknown user gives an unset value, which looks the same as a record that answers unset.
    return Record ? Record->GetMinutesLeftToday() : TOptional<int32>();
}

bool FPlayTimeLedger::ReadHistory(const FUniqueNetId& UserId, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays)
{
    TArray<FPlayTimeLedgerTitleDay> Titles;
    return ReadHistory(UserId, NumDays, OutDays, Titles);
}

bool FPlayTimeLedger::ReadHistory(const FUniqueNetId& UserId, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                                  TArray<FPlayTimeLedgerTitleDay>& OutTitles)
{
    // Cleared before anything can fail, so a caller who gets false finds empty arrays and not the
    // rows of an earlier read.
    OutDays.Reset();
    OutTitles.Reset();
    if (bShutDown || NumDays <= 0)
    {
        return false;
    }
    // The read is shared with the writer because the wait may run out first. The writer can then
    // still fill it after this method has returned, which it could not do with the caller's
    // arrays.
    const TSharedRef<FLedgerHistoryRead> Read =
        MakeShared<FLedgerHistoryRead>(MakeShared<const FString>(MakeUserKeyText(UserId)), NumDays);
    Writer->RequestHistory(Read);
    if (!Writer->WaitFor(*Read, HistoryReadTimeoutSeconds))
    {
        return false;
    }
    // Copied only after WaitFor has confirmed the answer; before that the writer thread may still
    // be writing these lists.
    OutDays = Read->Days;
    OutTitles = Read->Titles;
    return true;
}

bool FPlayTimeLedger::TickFlush(float /*DeltaTime*/)
{
    // Looked at on every tick and ahead of the flush time, so an answer does not wait for the next
    // flush to be delivered.
    if (UNLIKELY(DeviceMailbox.IsValid() && DeviceMailbox->HasMail()))
    {
        DeliverTimeRequestAnswers();
    }
    const double Now = FPlatformTime::Seconds();
    if (LIKELY(Now < NextFlushTime))
    {
        // True keeps the ticker registered; false would end the flushes for good.
        return true;
    }
    // Relaxed order is enough, because the count only selects an interval and no other data is
    // read on the strength of it.
    const bool bRequestPending =
        DeviceMailbox.IsValid() && DeviceMailbox->NumPending.load(std::memory_order_relaxed) > 0;
    // Counted from Now and not from the missed time, so a long stall is followed by one flush and
    // not by a burst. The smaller interval wins while a request is pending: if the two were 60 and
    // 15 seconds, the next flush would come after 15.
    NextFlushTime = Now + (bRequestPending ? std::min(PendingRequestFlushSeconds, Settings->FlushIntervalSeconds)
                                           : Settings->FlushIntervalSeconds);
    Flush();
    return true;
}

bool FPlayTimeLedger::Pair(const FString& Code)
{
    // The mailbox exists only if the store has a device, which is why the closure below uses
    // GetDevice() without a null test.
    if (!DeviceMailbox.IsValid() || bShutDown)
    {
        CORE_LOG(LogPlayTimeLedger, Warning, TEXT("PlayTimeLedger PAIR: pairing needs Store=server and ServerUrl"));
        return false;
    }
    // The closure runs later on another thread, so it owns a copy of Code and does not capture
    // this object. The true returned below means that pairing was queued; its outcome appears only
    // in the log.
    Writer->RunOnWriterThread([Code](ILedgerStore& Store) {
        FString Message;
        if (Store.GetDevice()->Pair(Code, Message))
        {
            CORE_LOG(LogPlayTimeLedger, Display, TEXT("%s"), *Message);
        }
        else
        {
            CORE_LOG(LogPlayTimeLedger, Warning, TEXT("%s"), *Message);
        }
    });
    // The users' totals come from the server in the flush right after.
    Writer->FlushNow();
    return true;
}

bool FPlayTimeLedger::RequestMoreTime(const FUniqueNetId& UserId, int32 Minutes, const FString& Note)
{
    const FPlayTimeLedgerUser* Record = FindUser(UserId);
    // The first condition that fits names the problem, so one warning is given, and past the check
    // Record is not null. The 240 and the 200 in these texts repeat MaxRequestMinutes and
    // MaxRequestNoteChars and must follow them.
    const TCHAR* Problem = !DeviceMailbox.IsValid() || bShutDown        ? TEXT("asking for time needs Store=server")
                           : !Record                                    ? TEXT("the user has no ledger record")
                           : Minutes < 1 || Minutes > MaxRequestMinutes ? TEXT("minutes must be from 1 to 240")
                           : Note.Len() > MaxRequestNoteChars           ? TEXT("the note is longer than 200 characters")
                                                                        : nullptr;
    if (Problem)
    {
        CORE_LOG(LogPlayTimeLedger, Warning, TEXT("PlayTimeLedger REQUEST: %s; nothing was asked"), Problem);
        return false;
    }
    // Counted now, so the next flushes come sooner; the store sets the true count once it asked.
    DeviceMailbox->NumPending.fetch_add(1, std::memory_order_relaxed);
    // Takes copies of the key and the note instead of the record's pointer, as the record may be
    // gone by the time the writer thread gets here.
    Writer->RunOnWriterThread([UserKey = Record->GetUserKey(), Minutes, Note](ILedgerStore& Store) {
        FString Message;
        if (Store.GetDevice()->RequestTime(UserKey, Minutes, Note, Message))
        {
            CORE_LOG(LogPlayTimeLedger, Display, TEXT("%s"), *Message);
        }
        else
        {
            CORE_LOG(LogPlayTimeLedger, Warning, TEXT("%s"), *Message);
        }
    });
    // The minimum can only bring the flush forward: one that is already due sooner keeps its time.
    NextFlushTime = std::min(NextFlushTime, FPlatformTime::Seconds() + PendingRequestFlushSeconds);
    return true;
}

void FPlayTimeLedger::DeliverTimeRequestAnswers()
{
    TArray<FLedgerTimeRequestAnswer> Answers;
    DeviceMailbox->Take(Answers);
    for (const FLedgerTimeRequestAnswer& Answer : Answers)
    {
        FPlayTimeLedgerTimeRequestAnswer Delivered;
        // An answer carries only the user's key, so the id is found by comparing keys. If the user
        // has left meanwhile, UserId stays null and the answer is still logged and broadcast,
        // without a notice.
        for (const FPlayTimeLedgerUser* Record : Records->GetUsers())
        {
            if (Record->GetUserKey() == Answer.UserKey)
            {
                Delivered.UserId = Record->UserId;
                break;
            }
        }
        Delivered.UserKey = Answer.UserKey;
        Delivered.AskedMinutes = Answer.AskedMinutes;
        Delivered.bGranted = Answer.bGranted;
        Delivered.GrantedMinutes = Answer.GrantedMinutes;
        Delivered.Note = Answer.Note;
        const FString Note = Answer.Note.IsEmpty() ? FString() : FString(TEXT(": ")) + Answer.Note;
        if (Answer.bGranted)
        {
            CORE_LOG(LogPlayTimeLedger, Display,
                     TEXT("PlayTimeLedger: the parents granted [%s] %d more minutes (asked %d)%s"), *Answer.UserKey,
                     Answer.GrantedMinutes, Answer.AskedMinutes, *Note);
        }
        else
        {
            CORE_LOG(LogPlayTimeLedger, Display,
                     TEXT("PlayTimeLedger: the parents declined [%s]'s request for %d more minutes%s"), *Answer.UserKey,
                     Answer.AskedMinutes, *Note);
        }
        OnTimeRequestAnswered.Broadcast(Delivered);
        // The user hears of it through the record's notice too, in the next check pass.
        if (Delivered.UserId)
        {
            // A refusal travels as 0 minutes. The record is looked up again by id rather than kept
            // from the loop above, because a listener of the broadcast may have unregistered the
            // user.
            RaiseRequestAnswered(*Delivered.UserId, Answer.bGranted ? Answer.GrantedMinutes : 0, Answer.Note);
        }
    }
}

bool FPlayTimeLedger::UnlockChanges(const FString& Pin)
{
    // AreChangesUnlocked must read the same clock, since the lock compares its times with those
    // stored here.
    const FParentUnlockResult Result = ParentLock->Unlock(Pin, FPlatformTime::Seconds());
    switch (Result.Outcome)
    {
    case EParentUnlock::Unlocked:
        CORE_LOG(LogPlayTimeLedger, Display, TEXT("PlayTimeLedger UNLOCK: changes are open for %d minutes"),
                 static_cast<int32>(FLedgerParentLock::UnlockSeconds / 60.0));
        return true;
    case EParentUnlock::WrongPin:
        CORE_LOG(LogPlayTimeLedger, Warning,
                 TEXT("PlayTimeLedger UNLOCK: wrong PIN; %d more tries before it locks for %d minutes"),
                 Result.TriesLeft, static_cast<int32>(FLedgerParentLock::LockOutSeconds / 60.0));
        return false;
    case EParentUnlock::LockedOut:
        // Rounded up, so that a last fraction of a second reads as 1 and not as 0.
        CORE_LOG(LogPlayTimeLedger, Warning,
                 TEXT("PlayTimeLedger UNLOCK: locked after %d wrong PINs; try again in %d s"),
                 FLedgerParentLock::MaxWrongTries, static_cast<int32>(std::ceil(Result.SecondsLeft)));
        return false;
    case EParentUnlock::NotGuarded:
        break;
    }
    // Reached only without a hash. It answers true because changes are open in that case too.
    CORE_LOG(LogPlayTimeLedger, Display, TEXT("PlayTimeLedger UNLOCK: no ParentPinHash is set; nothing is locked"));
    return true;
}

bool FPlayTimeLedger::AreChangesUnlocked() const
{
    return ParentLock->IsOpen(FPlatformTime::Seconds());
}

void FPlayTimeLedger::Flush()
{
    Writer->RequestFlush();
}

bool FPlayTimeLedger::RaiseRequestAnswered(const FUniqueNetId& UserId, int32 GrantedMinutes, const FString& Note)
{
    FLedgerRecord* Record = Records->Find(UserId);
    if (!Record)
    {
        return false;
    }
    Record->RaiseRequestAnswered(GrantedMinutes, Note);
    return true;
}

void FPlayTimeLedger::Shutdown()
{
    // The destructor calls this again after an explicit shutdown, and the second call must do
    // nothing.
    if (bShutDown)
    {
        return;
    }
    // Goes first, so that no tick starts a flush or delivers answers once the records begin to
    // leave.
    FTSTicker::RemoveTicker(FlushTickerHandle);
    FlushTickerHandle.Reset();
    // Unbinds only this ledger's own handler; one that somebody else has bound since stays in
    // place.
    if (Service.OnRequestCreateUser.IsBoundToObject(this))
    {
        Service.OnRequestCreateUser.Unbind();
    }
    // The records' code lives in this library: they leave the service before it can go away. A record
    // that game code still holds is detached after handing over what it counted.
    THashMap<const FPlayTimeLimitUser*, bool> Mine;
    for (const FPlayTimeLedgerUser* Record : Records->GetUsers())
    {
        Mine.Add(Record, true);
    }
    // The ids are collected before any user is unregistered, because UnregisterUser changes the
    // list being walked. They are shared references, so each id outlives its record. Users that
    // are not in Mine belong to others and stay registered.
    TArray<FUniqueNetIdRef> Registered;
    for (const TSharedRef<FPlayTimeLimitUser>& Entry : Service.Users)
    {
        if (Mine.Find(Entry.Get()))
        {
            Registered.Add(Entry->UserId);
        }
    }
    for (const FUniqueNetIdRef& UserId : Registered)
    {
        Service.UnregisterUser(*UserId);
    }
    // From here on ReadHistory, Pair and RequestMoreTime refuse, as the writer they depend on is
    // about to stop.
    bShutDown = true;
    // Their slots stay with the writer, which takes them one last time as it stops.
    Records->Detach();
    // Has to come after Detach, so that the last counts are in the slots when the writer takes
    // them. The setting is the time allowed for that.
    Writer->Stop(Settings->ShutdownWaitSeconds);
}
