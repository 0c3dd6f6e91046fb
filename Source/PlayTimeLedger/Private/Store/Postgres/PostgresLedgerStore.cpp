#include "Store/Postgres/PostgresLedgerStore.h"

#include "Store/LedgerWindowRows.h"
#include "Store/Postgres/PostgresFlushStatement.h"

#include <chrono>
#include <cstring>
#include <cstdio>

namespace
{
const char* const SelectUsersSql = "SELECT user_key, budget_minutes, limited, weekly_minutes, monthly_minutes"
                                   " FROM ledger_users WHERE user_key = ANY ($1::text[])";
// Every day first: setting it drops the weekdays set before.
const char* const SelectWindowsSql = "SELECT user_key, day, hours FROM ledger_user_windows"
                                     " WHERE user_key = ANY ($1::text[]) ORDER BY user_key, day <> 'All'";
// Each user's latest days, newest first.
const char* const SelectRecentDaysSql =
    "SELECT user_key, day, played_seconds, bonus_minutes FROM ("
    " SELECT user_key, day, played_seconds, bonus_minutes,"
    " row_number() OVER (PARTITION BY user_key ORDER BY day DESC) AS n"
    " FROM ledger_days WHERE user_key = ANY ($1::text[])) AS Latest"
    " WHERE n <= $2::integer ORDER BY user_key, day DESC";
const char* const SelectDaysSql = "SELECT day, played_seconds, bonus_minutes FROM ledger_days"
                                  " WHERE user_key = $1 ORDER BY day DESC LIMIT $2::integer";

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A value edited beyond any limit's range reads as the largest a limit may be, never wrapped.
TOptional<int32> ReadOptionalMinutes(const FPostgresResult& Rows, int32 Row, int32 Column)
{
    if (Rows.IsNull(Row, Column))
    {
        return {};
    }
    const int64 Value = Rows.GetInt64(Row, Column);
    return static_cast<int32>(
        Value < 0 ? 0 : (Value > FPlayTimeLedgerDay::MaxStoredMinutes ? FPlayTimeLedgerDay::MaxStoredMinutes : Value));
}

// Columns from First: user key, budget, limited, weekly, monthly.
FPlayTimeLedgerUserSettings ReadSettingsRow(const FPostgresResult& Rows, int32 Row)
{
    FPlayTimeLedgerUserSettings Settings;
    Settings.BudgetMinutes = ReadOptionalMinutes(Rows, Row, 1);
    Settings.bLimited = Rows.GetText(Row, 2)[0] == 't';
    Settings.WeeklyMinutes = ReadOptionalMinutes(Rows, Row, 3);
    Settings.MonthlyMinutes = ReadOptionalMinutes(Rows, Row, 4);
    return Settings;
}

// Columns from First: day, played seconds, bonus minutes.
bool ReadDayRow(const FPostgresResult& Rows, int32 Row, int32 First, FPlayTimeLedgerDay& OutDay)
{
    // A stored day whose key does not read as a day is skipped, as the SQLite store does.
    if (!FCalendarDay::Parse(*FString::FromUtf8(Rows.GetText(Row, First)), OutDay.Day))
    {
        return false;
    }
    OutDay.PlayedSeconds = FPlayTimeLedgerDay::ClampPlayed(Rows.GetDouble(Row, First + 1));
    OutDay.BonusMinutes = FPlayTimeLedgerDay::ClampBonus(Rows.GetInt64(Row, First + 2));
    return true;
}
} // namespace

FPostgresLedgerStore::FPostgresLedgerStore(const FString& ConnectionString, FClock InClock)
    : Link(ConnectionString), Clock(InClock ? InClock : &SteadySeconds), SessionId(FLedgerBatchId::MakeSessionId())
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

bool FPostgresLedgerStore::Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
                                 TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError)
{
    OutSnapshots.Reset();
    FPostgresConnection* Connection = Acquire(OutError);
    if (!Connection)
    {
        return false;
    }
    bool bApplied = false;
    FString Error;
    if (Reads.IsEmpty())
    {
        // One statement commits on its own.
        if (!Write(*Connection, Batch, bApplied, Error))
        {
            return Fail(Error, OutError);
        }
        NextSequence += bApplied && !Batch.Id ? 1 : 0;
        Link.Succeeded();
        return true;
    }
    const FPostgresResult Begun = Connection->Execute("BEGIN");
    if (!Begun.IsOk())
    {
        return Fail(Begun.GetError(), OutError);
    }
    if (!Write(*Connection, Batch, bApplied, Error) || !ReadUsers(*Connection, Reads, OutSnapshots, Error))
    {
        Connection->Execute("ROLLBACK");
        OutSnapshots.Reset();
        return Fail(Error, OutError);
    }
    const FPostgresResult Committed = Connection->Execute("COMMIT");
    if (!Committed.IsOk())
    {
        // The answer may have been lost after the commit: the retry carries the same sequence.
        OutSnapshots.Reset();
        return Fail(Committed.GetError(), OutError);
    }
    if (bApplied && !Batch.Id)
    {
        ++NextSequence;
    }
    Link.Succeeded();
    return true;
}

bool FPostgresLedgerStore::Write(FPostgresConnection& Connection, const FLedgerBatch& Batch, bool& bOutApplied,
                                 FString& OutError)
{
    bOutApplied = false;
    if (Batch.IsEmpty())
    {
        return true;
    }
    FPostgresFlushStatement Flush(Batch.Id ? Batch.Id->SessionId.Get() : SessionId.Get(),
                                  Batch.Id ? Batch.Id->Sequence : NextSequence);
    for (const FLedgerIncrement& Increment : Batch.Increments)
    {
        Flush.AddDay(Increment.UserKey->ToUtf8().Get(), Increment.Amount.Day.ToString().ToUtf8().Get(),
                     Increment.Amount.PlayedSeconds, Increment.Amount.BonusMinutes);
    }
    for (const FLedgerSettingsChange& Change : Batch.Settings)
    {
        Flush.AddSettings(Change.UserKey->ToUtf8().Get(), Change.Settings);
    }
    if (Flush.Execute(Connection, OutError) == EPostgresFlushResult::Failed)
    {
        return false;
    }
    bOutApplied = true;
    return true;
}

bool FPostgresLedgerStore::ReadUsers(FPostgresConnection& Connection, const TArray<FLedgerReadRequest>& Reads,
                                     TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError)
{
    if (Reads.IsEmpty())
    {
        return true;
    }
    FPostgresArrayLiteral Keys;
    for (const FLedgerReadRequest& Read : Reads)
    {
        Keys.AddText(Read.UserKey->ToUtf8().Get());
        FLedgerUserSnapshot& Snapshot = OutSnapshots[OutSnapshots.Emplace()];
        Snapshot.Requested.Day = Read.Day;
    }
    char Limit[16];
    std::snprintf(Limit, sizeof(Limit), "%d", FLedgerUserSnapshot::NumRecentDays);
    const FPostgresResult Users = Connection.Execute(SelectUsersSql, {Keys.Get()});
    const FPostgresResult Windows = Connection.Execute(SelectWindowsSql, {Keys.Get()});
    const FPostgresResult Days = Connection.Execute(SelectRecentDaysSql, {Keys.Get(), Limit});
    for (const FPostgresResult* Result : {&Users, &Windows, &Days})
    {
        if (!Result->IsOk())
        {
            OutError = Result->GetError();
            return false;
        }
    }
    // Few rows per user, and a flush reads each registered user once: matched by key in turn.
    for (int32 Index = 0; Index < Reads.Num(); ++Index)
    {
        const FUtf8String Key = Reads[Index].UserKey->ToUtf8();
        FLedgerUserSnapshot& Snapshot = OutSnapshots[Index];
        for (int32 Row = 0; Row < Users.NumRows(); ++Row)
        {
            if (std::strcmp(Users.GetText(Row, 0), Key.Get()) == 0)
            {
                Snapshot.Settings = ReadSettingsRow(Users, Row);
            }
        }
        for (int32 Row = 0; Snapshot.Settings && Row < Windows.NumRows(); ++Row)
        {
            if (std::strcmp(Windows.GetText(Row, 0), Key.Get()) == 0)
            {
                FLedgerWindowRows::Read(FString::FromUtf8(Windows.GetText(Row, 1)),
                                        FString::FromUtf8(Windows.GetText(Row, 2)), Snapshot.Settings->Windows);
            }
        }
        for (int32 Row = 0; Row < Days.NumRows(); ++Row)
        {
            FPlayTimeLedgerDay Day;
            if (std::strcmp(Days.GetText(Row, 0), Key.Get()) == 0 && ReadDayRow(Days, Row, 1, Day))
            {
                Snapshot.Recent.Add(Day);
                Snapshot.Requested = Day.Day == Snapshot.Requested.Day ? Day : Snapshot.Requested;
            }
        }
        if (!Snapshot.Recent.IsEmpty())
        {
            Snapshot.Latest = Snapshot.Recent[0];
        }
    }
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
        if (ReadDayRow(Rows, Row, 0, Day))
        {
            OutDays.Add(Day);
        }
    }
    return true;
}
