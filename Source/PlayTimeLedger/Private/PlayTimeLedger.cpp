#include "PlayTimeLedger.h"

#include "Online/UniqueNetIdString.h"
#include "PlayTimeLedgerLog.h"
#include "PlayTimeLimitImpl.h"
#include "Schedule/PlayBreaks.h"
#include "Store/Postgres/PostgresLedgerStore.h"
#include "Store/SqliteLedgerStore.h"
#include "Time/PlatformTime.h"
#include "Time/WallClock.h"
#include "Writer/LedgerWriter.h"

namespace
{
FPlayTimeLedger* RunningLedger = nullptr;

// Real seconds the game thread waits for a user's day when a record starts; past it the record starts
// from what this process knows and takes the store's answer when it comes.
constexpr double RegistrationReadTimeoutSeconds = 0.5;
// Real seconds the console waits for HISTORY.
constexpr double HistoryReadTimeoutSeconds = 2.0;

FString MakeUserKeyText(const FUniqueNetId& UserId)
{
    return UserId.GetType().ToString() + TEXT(":") + UserId.ToString();
}
} // namespace

FPlayTimeLedger* FPlayTimeLedger::Get()
{
    return RunningLedger;
}

void FPlayTimeLedger::SetRunning(FPlayTimeLedger* Ledger)
{
    RunningLedger = Ledger;
}

FPlayTimeLedger::FPlayTimeLedger(FPlayTimeLimitImpl& InService, const FPlayTimeLedgerSettings& InSettings)
    : FPlayTimeLedger(InService, InSettings, MakeStore(InSettings))
{}

TSharedRef<ILedgerStore> FPlayTimeLedger::MakeStore(const FPlayTimeLedgerSettings& InSettings)
{
    if (InSettings.Store == EPlayTimeLedgerStore::Postgres)
    {
        return MakeShared<FPostgresLedgerStore>(InSettings.ConnectionString);
    }
    return MakeShared<FSqliteLedgerStore>(InSettings.Database);
}

FPlayTimeLedger::FPlayTimeLedger(FPlayTimeLimitImpl& InService, const FPlayTimeLedgerSettings& InSettings,
                                 const TSharedRef<ILedgerStore>& Store)
    : Service(InService), Settings(MakeShared<const FPlayTimeLedgerSettings>(InSettings)),
      Calendar(InSettings.MakeCalendar()), Writer(MakeShared<FLedgerWriter>(Store, InSettings.ResolveOutboxPath()))
{
    NextFlushTime = FPlatformTime::Seconds() + Settings->FlushIntervalSeconds;
    FlushTickerHandle =
        FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateRaw(this, &FPlayTimeLedger::TickFlush), 0.0f);
}

FPlayTimeLedger::~FPlayTimeLedger()
{
    Shutdown();
}

FPlayTimeLimitUser* FPlayTimeLedger::CreateUserRecord(const FUniqueNetId& UserId)
{
    const TSharedRef<const FString> UserKey = FindOrAddKey(UserId);
    const FCalendarDay Day = Calendar.GetDay(Writer->GetClock()->UtcNow());
    // The first flush with the slot reads the user back, what this process counted for them before included.
    const TSharedRef<FLedgerSlot> Slot = Writer->AddSlot(*UserKey, Day);
    if (!Writer->WaitForAnswer(*Slot, RegistrationReadTimeoutSeconds))
    {
        CORE_LOG(LogPlayTimeLedger, Log, TEXT("User [%s]: the store did not answer in time; its day comes later"),
                 **UserKey);
    }
    FPlayTimeLedgerUser* Record = new FPlayTimeLedgerUser(
        *this, FUniqueNetIdString::Create(UserId.ToString(), UserId.GetType()), UserKey, Slot, Day);
    Users.Add(Record);
    return Record;
}

FPlayTimeLedgerUser* FPlayTimeLedger::FindUser(const FUniqueNetId& UserId)
{
    for (FPlayTimeLedgerUser* Record : Users)
    {
        if (*Record->UserId == UserId)
        {
            return Record;
        }
    }
    return nullptr;
}

const FPlayTimeLedgerUser* FPlayTimeLedger::FindUser(const FUniqueNetId& UserId) const
{
    return const_cast<FPlayTimeLedger*>(this)->FindUser(UserId);
}

void FPlayTimeLedger::NotifyActivity(const FUniqueNetId& UserId)
{
    if (FPlayTimeLedgerUser* Record = FindUser(UserId))
    {
        Record->NotifyActivity();
    }
}

void FPlayTimeLedger::SetPaused(const FUniqueNetId& UserId, bool bPaused)
{
    if (FPlayTimeLedgerUser* Record = FindUser(UserId))
    {
        Record->SetPaused(bPaused);
    }
}

bool FPlayTimeLedger::GrantBonusMinutes(const FUniqueNetId& UserId, int32 Minutes)
{
    FPlayTimeLedgerUser* Record = FindUser(UserId);
    if (!Record)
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
    Writer->FlushNow();
    return true;
}

template <typename ChangeType> bool FPlayTimeLedger::ChangeSettings(const FUniqueNetId& UserId, ChangeType&& Change)
{
    FPlayTimeLedgerUser* Record = FindUser(UserId);
    if (!Record)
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
    FPlayTimeLedgerUser* Record = FindUser(UserId);
    return Record && Record->RequestGrace();
}

int32 FPlayTimeLedger::GetGraceMinutes(const FUniqueNetId& UserId, const FCalendarDay& Day) const
{
    const FPlayTimeLedgerUser* Record = FindUser(UserId);
    return Record && Record->GetSettings().GraceDay == Day ? Settings->GraceMinutes : 0;
}

void FPlayTimeLedger::KeepBreaks(const FString& UserKey, const FPlayBreaks& Breaks)
{
    BreaksOfGoneRecords.Add(UserKey, MakeShared<const FPlayBreaks>(Breaks));
}

void FPlayTimeLedger::TakeBreaks(const FString& UserKey, FPlayBreaks& OutBreaks) const
{
    if (const TSharedRef<const FPlayBreaks>* Kept = BreaksOfGoneRecords.Find(UserKey))
    {
        OutBreaks = **Kept;
    }
}

TOptional<int32> FPlayTimeLedger::GetMinutesLeftToday(const FUniqueNetId& UserId) const
{
    const FPlayTimeLedgerUser* Record = FindUser(UserId);
    return Record ? Record->GetMinutesLeftToday() : TOptional<int32>();
}

bool FPlayTimeLedger::ReadHistory(const FUniqueNetId& UserId, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays)
{
    OutDays.Reset();
    if (bShutDown || NumDays <= 0)
    {
        return false;
    }
    const TSharedRef<FLedgerHistoryRead> Read =
        MakeShared<FLedgerHistoryRead>(MakeShared<const FString>(MakeUserKeyText(UserId)), NumDays);
    Writer->RequestHistory(Read);
    if (!Writer->WaitFor(*Read, HistoryReadTimeoutSeconds))
    {
        return false;
    }
    OutDays = Read->Days;
    return true;
}

bool FPlayTimeLedger::TickFlush(float /*DeltaTime*/)
{
    const double Now = FPlatformTime::Seconds();
    if (LIKELY(Now < NextFlushTime))
    {
        return true;
    }
    NextFlushTime = Now + Settings->FlushIntervalSeconds;
    Flush();
    return true;
}

void FPlayTimeLedger::Flush()
{
    Writer->RequestFlush();
}

TSharedRef<const FString> FPlayTimeLedger::FindOrAddKey(const FUniqueNetId& UserId)
{
    const FString Text = MakeUserKeyText(UserId);
    if (const TSharedRef<const FString>* Key = Keys.Find(Text))
    {
        return *Key;
    }
    return Keys.Add(Text, MakeShared<const FString>(Text));
}

void FPlayTimeLedger::OnRecordGone(FPlayTimeLedgerUser& Record)
{
    for (int32 Index = 0; Index < Users.Num(); ++Index)
    {
        if (Users[Index] == &Record)
        {
            Users.RemoveAt(Index);
            break;
        }
    }
}

bool FPlayTimeLedger::TakeExitRequest(const FString& UserKey, const FCalendarDay& Day)
{
    for (FExitRequest& Request : ExitRequests)
    {
        if (Request.UserKey.Equals(UserKey, ESearchCase::CaseSensitive))
        {
            if (Request.Day == Day)
            {
                return false;
            }
            Request.Day = Day;
            return true;
        }
    }
    ExitRequests.Add(FExitRequest{UserKey, Day});
    return true;
}

void FPlayTimeLedger::Shutdown()
{
    if (bShutDown)
    {
        return;
    }
    FTSTicker::RemoveTicker(FlushTickerHandle);
    FlushTickerHandle.Reset();
    if (Service.OnRequestCreateUser.IsBoundToObject(this))
    {
        Service.OnRequestCreateUser.Unbind();
    }
    // The records' code lives in this library: they leave the service before it can go away. A record
    // that game code still holds is detached after handing over what it counted.
    THashMap<const FPlayTimeLimitUser*, bool> Mine;
    for (const FPlayTimeLedgerUser* Record : Users)
    {
        Mine.Add(Record, true);
    }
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
    bShutDown = true;
    // Their slots stay with the writer, which takes them one last time as it stops.
    for (FPlayTimeLedgerUser* Record : Users)
    {
        Record->Detach();
    }
    Users.Empty();
    Writer->Stop(Settings->ShutdownWaitSeconds);
}
