#include "Store/Postgres/PostgresLedgerStore.h"

#include "Store/LedgerWindowRows.h"
#include "Store/Postgres/PostgresFlushStatement.h"

#include <chrono>
#include <cstdio>
#include <sys/random.h>
#include <unistd.h>

namespace
{
const char* const SelectUserSql =
    "SELECT budget_minutes, limited, weekly_minutes, monthly_minutes FROM ledger_users WHERE user_key = $1";
// Every day first: setting it drops the weekdays set before.
const char* const SelectWindowsSql =
    "SELECT day, hours FROM ledger_user_windows WHERE user_key = $1 ORDER BY day <> 'All'";
const char* const SelectDaySql =
    "SELECT played_seconds, bonus_minutes FROM ledger_days WHERE user_key = $1 AND day = $2";
const char* const SelectDaysSql = "SELECT day, played_seconds, bonus_minutes FROM ledger_days"
                                  " WHERE user_key = $1 ORDER BY day DESC LIMIT $2::integer";

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// 128 random bits as hex. Without the kernel's random source the process id and the clock still
// keep two live processes apart.
FUtf8String MakeSessionId()
{
    unsigned char Random[16] = {};
    if (getrandom(Random, sizeof(Random), 0) != ssize_t(sizeof(Random)))
    {
        const long long Mixed[2] = {static_cast<long long>(getpid()),
                                    std::chrono::system_clock::now().time_since_epoch().count()};
        static_assert(sizeof(Mixed) == sizeof(Random));
        __builtin_memcpy(Random, Mixed, sizeof(Random));
    }
    char Text[33];
    for (int Index = 0; Index < 16; ++Index)
    {
        std::snprintf(Text + 2 * Index, 3, "%02x", Random[Index]);
    }
    return FUtf8String(Text, 32);
}

TOptional<int32> ReadOptionalMinutes(const FPostgresResult& Rows, int32 Row, int32 Column)
{
    return Rows.IsNull(Row, Column) ? TOptional<int32>()
                                    : TOptional<int32>(static_cast<int32>(Rows.GetInt64(Row, Column)));
}

bool ReadDayRow(const FPostgresResult& Rows, int32 Row, FPlayTimeLedgerDay& OutDay)
{
    // A stored day whose key does not read as a day is skipped, as the SQLite store does.
    if (!FCalendarDay::Parse(*FString::FromUtf8(Rows.GetText(Row, 0)), OutDay.Day))
    {
        return false;
    }
    OutDay.PlayedSeconds = std::strtod(Rows.GetText(Row, 1), nullptr);
    OutDay.BonusMinutes = static_cast<int32>(Rows.GetInt64(Row, 2));
    return true;
}
} // namespace

FPostgresLedgerStore::FPostgresLedgerStore(const FString& ConnectionString, FClock InClock)
    : Link(ConnectionString), Clock(InClock ? InClock : &SteadySeconds), SessionId(MakeSessionId())
{}

bool FPostgresLedgerStore::Open(FString& OutError)
{
    return Acquire(OutError) != nullptr;
}

bool FPostgresLedgerStore::IsOpen() const
{
    return Link.IsOpen();
}

void FPostgresLedgerStore::Close()
{
    Link.Close();
}

FString FPostgresLedgerStore::Describe() const
{
    return FString(TEXT("PostgreSQL ")) + Link.GetTarget().GetMasked();
}

FPostgresConnection* FPostgresLedgerStore::Acquire(FString& OutError)
{
    const double Now = Clock();
    FPostgresConnection* Connection = Link.Acquire(Now, OutError);
    if (!Connection && OutError.IsEmpty())
    {
        OutError = FString::Printf(TEXT("waiting %.1f s before the next attempt"), Link.GetSecondsUntilDue(Now));
    }
    return Connection;
}

bool FPostgresLedgerStore::Fail(const FString& Error, FString& OutError)
{
    OutError = Error;
    Link.Failed(Clock());
    return false;
}

bool FPostgresLedgerStore::ReadUser(const FString& UserKey, const FCalendarDay& Day, FLedgerUserSnapshot& OutSnapshot,
                                    FString& OutError)
{
    OutSnapshot = FLedgerUserSnapshot();
    OutSnapshot.Requested.Day = Day;
    FPostgresConnection* Connection = Acquire(OutError);
    if (!Connection)
    {
        return false;
    }
    const FUtf8String Key = UserKey.ToUtf8();
    const FPostgresResult User = Connection->Execute(SelectUserSql, {Key.Get()});
    if (!User.IsOk())
    {
        return Fail(User.GetError(), OutError);
    }
    if (User.NumRows() == 1)
    {
        FPlayTimeLedgerUserSettings Settings;
        if (!User.IsNull(0, 0))
        {
            Settings.BudgetMinutes = static_cast<int32>(User.GetInt64(0, 0));
        }
        Settings.bLimited = User.GetText(0, 1)[0] == 't';
        Settings.WeeklyMinutes = ReadOptionalMinutes(User, 0, 2);
        Settings.MonthlyMinutes = ReadOptionalMinutes(User, 0, 3);
        const FPostgresResult Windows = Connection->Execute(SelectWindowsSql, {Key.Get()});
        if (!Windows.IsOk())
        {
            return Fail(Windows.GetError(), OutError);
        }
        for (int32 Row = 0; Row < Windows.NumRows(); ++Row)
        {
            FLedgerWindowRows::Read(FString::FromUtf8(Windows.GetText(Row, 0)),
                                    FString::FromUtf8(Windows.GetText(Row, 1)), Settings.Windows);
        }
        OutSnapshot.Settings = Settings;
    }

    const FUtf8String DayText = Day.ToString().ToUtf8();
    const FPostgresResult Requested = Connection->Execute(SelectDaySql, {Key.Get(), DayText.Get()});
    if (!Requested.IsOk())
    {
        return Fail(Requested.GetError(), OutError);
    }
    if (Requested.NumRows() == 1)
    {
        OutSnapshot.Requested.PlayedSeconds = std::strtod(Requested.GetText(0, 0), nullptr);
        OutSnapshot.Requested.BonusMinutes = static_cast<int32>(Requested.GetInt64(0, 1));
    }

    if (!ReadDays(*Connection, Key.Get(), FLedgerUserSnapshot::NumRecentDays, OutSnapshot.Recent, OutError))
    {
        return false;
    }
    if (!OutSnapshot.Recent.IsEmpty())
    {
        OutSnapshot.Latest = OutSnapshot.Recent[0];
    }
    Link.Succeeded();
    return true;
}

bool FPostgresLedgerStore::ReadHistory(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                                       FString& OutError)
{
    OutDays.Reset();
    FPostgresConnection* Connection = Acquire(OutError);
    if (!Connection || !ReadDays(*Connection, UserKey.ToUtf8().Get(), NumDays, OutDays, OutError))
    {
        return false;
    }
    Link.Succeeded();
    return true;
}

bool FPostgresLedgerStore::ReadDays(FPostgresConnection& Connection, const char* UserKey, int32 NumDays,
                                    TArray<FPlayTimeLedgerDay>& OutDays, FString& OutError)
{
    char Limit[16];
    std::snprintf(Limit, sizeof(Limit), "%d", NumDays);
    const FPostgresResult Rows = Connection.Execute(SelectDaysSql, {UserKey, Limit});
    if (!Rows.IsOk())
    {
        return Fail(Rows.GetError(), OutError);
    }
    for (int32 Row = 0; Row < Rows.NumRows(); ++Row)
    {
        FPlayTimeLedgerDay Day;
        if (ReadDayRow(Rows, Row, Day))
        {
            OutDays.Add(Day);
        }
    }
    return true;
}

bool FPostgresLedgerStore::Apply(const FLedgerBatch& Batch, FString& OutError)
{
    FPostgresConnection* Connection = Acquire(OutError);
    if (!Connection)
    {
        return false;
    }
    FPostgresFlushStatement Flush(SessionId.Get(), NextSequence);
    for (const FLedgerIncrement& Increment : Batch.Increments)
    {
        Flush.AddDay(Increment.UserKey->ToUtf8().Get(), Increment.Amount.Day.ToString().ToUtf8().Get(),
                     Increment.Amount.PlayedSeconds, Increment.Amount.BonusMinutes);
    }
    for (const FLedgerSettingsChange& Change : Batch.Settings)
    {
        Flush.AddSettings(Change.UserKey->ToUtf8().Get(), Change.Settings);
    }
    FString Error;
    if (Flush.Execute(*Connection, Error) == EPostgresFlushResult::Failed)
    {
        // The answer may have been lost after the commit: the retry carries the same sequence.
        return Fail(Error, OutError);
    }
    ++NextSequence;
    Link.Succeeded();
    return true;
}
