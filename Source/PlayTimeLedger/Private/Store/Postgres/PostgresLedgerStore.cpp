/*
 * Keeps the ledger in PostgreSQL: Flush writes a batch and reads back users' snapshots in one
 * transaction, and ReadHistory lists one user's days with their title shares. Both first ask
 * Acquire for a connection and, once they have one, report to Link whether the work succeeded,
 * with Fail as the path for errors. Image holds users' recent days between flushes, so that after
 * a user's first read the server needs to send only changed days. NextSequence moves on only after
 * a successful write, which lets a failed batch be sent again under the same number.
 */
#include "Store/Postgres/PostgresLedgerStore.h"

#include "Store/LedgerSettingFields.h"
#include "Store/LedgerSqlText.h"
#include "Store/LedgerWindowRows.h"
#include "Store/Postgres/PostgresFlushStatement.h"

#include "Time/WallClock.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace
{
// The reads answer by each key's place in $1 (from 1), so rows need no matching by text, and each
// user's rows come from an index scan of that user alone, however long their history.
constexpr auto SelectUsersSql = MakeLedgerSqlText([](auto Sql) {
    // Column 0 is the key's place and the settings follow from column 1, as ReadSettingsRow
    // expects. The inner join gives no row for a user who is not stored, so that snapshot's
    // Settings stay unset.
    return Sql.Append("SELECT K.n, ")
        .AppendColumns("U.")
        .Append(" FROM unnest($1::text[]) WITH ORDINALITY AS K(user_key, n) JOIN ledger_users AS U"
                " ON U.user_key = K.user_key");
});
// Every day first: setting it drops the weekdays set before.
const char* const SelectWindowsSql =
    "SELECT K.n, W.day, W.hours FROM unnest($1::text[]) WITH ORDINALITY AS K(user_key, n)"
    " JOIN ledger_user_windows AS W ON W.user_key = K.user_key ORDER BY K.n, W.day <> 'All'";
// The calendar time that decides the day: the server's, unless the database is set to trust the
// machine's (ALTER DATABASE ... SET ptl.trusted_clock = 'device', for tests and demos on a virtual clock).
// The second column is the server's own time, which the changes are tracked by.
const char* const SelectClockSql = "SELECT CASE WHEN current_setting('ptl.trusted_clock', true) = 'device'"
                                   " THEN $1::float8 ELSE extract(epoch FROM now())::float8 END,"
                                   " extract(epoch FROM now())::float8";
// Each user's latest days, newest first: all of them for a user read the first time ($2's element
// null), else those changed since ($2, server seconds) from the day $3 on, found by the index of
// changes rather than by walking the user's history.
const char* const SelectRecentDaysSql =
    "SELECT K.n, D.day, D.played_seconds, D.bonus_minutes"
    " FROM unnest($1::text[], $2::float8[]) WITH ORDINALITY AS K(user_key, since, n)"
    " CROSS JOIN LATERAL ("
    " (SELECT day, played_seconds, bonus_minutes FROM ledger_days"
    " WHERE K.since IS NULL AND user_key = K.user_key ORDER BY day DESC LIMIT $4::integer)"
    " UNION ALL"
    " SELECT day, played_seconds, bonus_minutes FROM ledger_days WHERE K.since IS NOT NULL"
    " AND user_key = K.user_key AND changed_at >= to_timestamp(K.since) AND day >= $3) AS D"
    " ORDER BY K.n, D.day DESC";
// The requested day's seconds of this title, for each read by its place.
const char* const SelectTitleDaysSql =
    "SELECT K.n, T.played_seconds FROM unnest($1::text[], $2::text[]) WITH ORDINALITY AS K(user_key, day, n)"
    " JOIN ledger_title_days AS T ON T.user_key = K.user_key AND T.day = K.day AND T.title = $3";
// Newest first, so the limit cuts off the oldest days and the last row is the oldest day returned;
// ReadHistory relies on that.
const char* const SelectDaysSql = "SELECT day, played_seconds, bonus_minutes FROM ledger_days"
                                  " WHERE user_key = $1 ORDER BY day DESC LIMIT $2::integer";
// Bounded by a day rather than by a number of rows: a day has one row per title, so a row limit
// could cut a day's titles in the middle.
const char* const SelectTitleHistorySql = "SELECT day, title, played_seconds FROM ledger_title_days"
                                          " WHERE user_key = $1 AND day >= $2 ORDER BY day DESC, title";

// The default for Clock, which times connection attempts. A steady clock does not jump when the
// system time is set; its zero point is arbitrary, so only differences between two readings mean
// something.
double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Columns: the read's place, then the described settings.
FPlayTimeLedgerUserSettings ReadSettingsRow(const FPostgresResult& Rows, int32 Row)
{
    FPlayTimeLedgerUserSettings Settings;
    for (int32 Index = 0; Index < NumLedgerSettingFields; ++Index)
    {
        const FLedgerSettingField& Field = LedgerSettingFields[Index];
        const int32 Column = Index + 1;
        // The order of the tests matters: null before any reading of the text, and Flag before the
        // general number case, because the server writes a boolean as "t" or "f", which is not an
        // integer.
        Field.Set(Settings, Rows.IsNull(Row, Column) ? FLedgerSettingValue::Null()
                            : Field.Type == ELedgerSettingType::Flag
                                ? FLedgerSettingValue::OfNumber(Rows.GetText(Row, Column)[0] == 't' ? 1 : 0)
                            : Field.IsNumber()
                                ? FLedgerSettingValue::OfNumber(Rows.GetInt64(Row, Column))
                                : FLedgerSettingValue::OfText(FString::FromUtf8(Rows.GetText(Row, Column))));
    }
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
    // Stored values are clamped on reading too, so a row outside the ledger's bounds cannot carry
    // its number into a snapshot or a history.
    OutDay.PlayedSeconds = FPlayTimeLedgerDay::ClampPlayed(Rows.GetDouble(Row, First + 1));
    OutDay.BonusMinutes = FPlayTimeLedgerDay::ClampBonus(Rows.GetInt64(Row, First + 2));
    return true;
}
} // namespace

// The session id is made once per store, and NextSequence counts within it. A new store therefore
// starts a new session instead of going on with the numbers of an earlier one.
FPostgresLedgerStore::FPostgresLedgerStore(const FString& ConnectionString, FClock InClock)
    : Link(ConnectionString), Clock(InClock ? InClock : &SteadySeconds), SessionId(FLedgerBatchId::MakeSessionId())
{}

void FPostgresLedgerStore::SetAbortFlag(const std::atomic<bool>* Flag)
{
    Link.SetAbortFlag(Flag);
}

// Takes the same path as the reads and writes, so it also returns false, with the waiting time in
// OutError, when the next attempt is not due yet.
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

// Uses the masked form of the target, so that the description shows no password.
FString FPostgresLedgerStore::Describe() const
{
    return FString(TEXT("PostgreSQL ")) + Link.GetTarget().GetMasked();
}

FPostgresConnection* FPostgresLedgerStore::Acquire(FString& OutError)
{
    // Read once, so that the attempt and the waiting time in the message refer to the same moment.
    const double Now = Clock();
    FPostgresConnection* Connection = Link.Acquire(Now, OutError);
    // No connection and no message means that the link is still waiting after an earlier failure.
    // A message is made here so that the caller has a reason to show.
    if (!Connection && OutError.IsEmpty())
    {
        OutError = FString::Printf(TEXT("waiting %.1f s before the next attempt"), Link.GetSecondsUntilDue(Now));
    }
    return Connection;
}

// Passes the error on and tells the link when the failure happened. It returns false so that
// callers can end with "return Fail(...)".
bool FPostgresLedgerStore::Fail(const FString& Error, FString& OutError)
{
    OutError = Error;
    Link.Failed(Clock());
    return false;
}

// Collects the batch and the reads into one list of statements, runs it, then turns the answers
// into snapshots in the order of Reads. A batch with an Id is written under that session and
// sequence; one without takes the store's own SessionId and NextSequence.
bool FPostgresLedgerStore::Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
                                 TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError)
{
    OutSnapshots.Reset();
    FPostgresConnection* Connection = Acquire(OutError);
    if (!Connection)
    {
        return false;
    }
    // The write and the reads go out together, in one transaction and one round trip.
    FPostgresFlushStatement Write(Batch.Id ? Batch.Id->SessionId.Get() : SessionId.Get(),
                                  Batch.Id ? Batch.Id->Sequence : NextSequence);
    for (const FLedgerIncrement& Increment : Batch.Increments)
    {
        Write.AddDay(Increment.UserKey->ToUtf8().Get(), Increment.Amount.Day.ToString().ToUtf8().Get(),
                     Increment.Amount.PlayedSeconds, Increment.Amount.BonusMinutes,
                     Increment.Title ? Increment.Title->ToUtf8().Get() : "");
    }
    for (const FLedgerSettingsChange& Change : Batch.Settings)
    {
        Write.AddSettings(Change.UserKey->ToUtf8().Get(), Change.Settings);
    }
    // These three arrays run parallel to Reads, one element per read, because the queries answer
    // by place and unnest pairs the arrays by position.
    FPostgresArrayLiteral Keys;
    FPostgresArrayLiteral Since;
    FPostgresArrayLiteral RequestedDays;
    int64 EarliestDay = Reads.IsEmpty() ? 0 : Reads[0].Day.ToDaysSinceEpoch();
    for (const FLedgerReadRequest& Read : Reads)
    {
        Keys.AddText(Read.UserKey->ToUtf8().Get());
        RequestedDays.AddText(Read.Day.ToString().ToUtf8().Get());
        // Unset while the image has no earlier read of this user; the null sent then makes
        // SelectRecentDaysSql return the latest days instead of the changes.
        const TOptional<double> Changed = Image.ChangedSince(*Read.UserKey);
        if (Changed)
        {
            Since.AddNumber(Changed.GetValue());
        }
        else
        {
            Since.AddNull();
        }
        // All reads share one lower bound, so it must come from the earliest day asked for. With
        // 30 recent days, a read for day 1000 and one for day 990 would give 990 - 60 = 930.
        EarliestDay = std::min(EarliestDay, Read.Day.ToDaysSinceEpoch());
    }
    // Changes to days older than any snapshot holds need not come back.
    const FUtf8String FromDay =
        FCalendarDay::FromDaysSinceEpoch(EarliestDay - 2 * FLedgerUserSnapshot::NumRecentDays).ToString().ToUtf8();
    char Limit[16];
    std::snprintf(Limit, sizeof(Limit), "%d", FLedgerUserSnapshot::NumRecentDays);
    // Read once, because the same value is sent to the server and later subtracted from its
    // answer. When the database trusts the device's clock, the server returns this very number and
    // the offset comes out as zero.
    const double DeviceSeconds = FWallClock::UtcSeconds();
    // Zero-filled, with the last byte kept out of reach, because std::to_chars writes no
    // terminator.
    char DeviceTime[32] = {};
    std::to_chars(DeviceTime, DeviceTime + sizeof(DeviceTime) - 1, DeviceSeconds);
    TArray<FPostgresStatement> Statements;
    // An empty batch sends no write, so it claims no sequence on the server.
    if (!Batch.IsEmpty())
    {
        Statements.Add(Write.ToStatement());
    }
    // 1 when a write goes first, else 0. The five answers to the reads are found from here by the
    // order of the Add calls below: users, windows, days, clock, title days. Because the write
    // precedes them in the transaction, the reads already include it.
    const int32 FirstRead = Statements.Num();
    if (!Reads.IsEmpty())
    {
        Statements.Add(FPostgresStatement{SelectUsersSql.Get(), {Keys.Get()}, "ptl_read_users"});
        Statements.Add(FPostgresStatement{SelectWindowsSql, {Keys.Get()}, "ptl_read_windows"});
        // The statements hold pointers into Keys, Since, FromDay and Limit, so these locals have
        // to stay unchanged until ExecuteTransaction has returned.
        Statements.Add(
            FPostgresStatement{SelectRecentDaysSql, {Keys.Get(), Since.Get(), FromDay.Get(), Limit}, "ptl_read_days"});
        Statements.Add(FPostgresStatement{SelectClockSql, {DeviceTime}, "ptl_read_clock"});
        Statements.Add(FPostgresStatement{
            SelectTitleDaysSql, {Keys.Get(), RequestedDays.Get(), Title.Get()}, "ptl_read_title_days"});
    }
    // With neither a batch nor reads there is nothing to send, and having got a connection counts
    // as success.
    if (Statements.IsEmpty())
    {
        Link.Succeeded();
        return true;
    }
    const FPostgresTransactionResult Done = Connection->ExecuteTransaction(Statements);
    FString Error;
    // The write's result is looked at only when the transaction succeeded and a write was sent.
    // AlreadyApplied is not a failure: the increments are in the database, and the snapshots are
    // read as usual.
    if (!Done.IsOk() || (!Batch.IsEmpty() &&
                         FPostgresFlushStatement::ReadResult(Done.GetResult(0), Error) == EPostgresFlushResult::Failed))
    {
        // The answer may have been lost after the commit: the retry carries the same sequence.
        return Fail(Done.IsOk() ? Error : Done.GetError(), OutError);
    }
    if (!Reads.IsEmpty())
    {
        // Here Clock is the query's answer and hides the member of that name. now() stands still
        // within a transaction, so its column 1 is the same time that the write put into
        // changed_at.
        const FPostgresResult& Clock = Done.GetResult(FirstRead + 3);
        // Has to come before the titles and the offset, since it creates the snapshots that both
        // then fill in.
        ReadUsers(Reads, Done.GetResult(FirstRead), Done.GetResult(FirstRead + 1), Done.GetResult(FirstRead + 2),
                  Clock.GetDouble(0, 1), OutSnapshots);
        const FPostgresResult& Titles = Done.GetResult(FirstRead + 4);
        for (int32 Row = 0; Row < Titles.NumRows(); ++Row)
        {
            const int64 Place = Titles.GetInt64(Row, 0);
            // Places count from 1, so place 1 is snapshot 0. A read without a row for this title
            // keeps the snapshot's initial value.
            if (Place >= 1 && Place <= OutSnapshots.Num())
            {
                OutSnapshots[static_cast<int32>(Place - 1)].TitlePlayedSeconds =
                    FPlayTimeLedgerDay::ClampPlayed(Titles.GetDouble(Row, 1));
            }
        }
        // What to add to the device's time to get the time that decides the day: a server at
        // 1000.5 and a device at 998.0 give 2.5.
        const double Offset = Clock.GetDouble(0, 0) - DeviceSeconds;
        for (FLedgerUserSnapshot& Snapshot : OutSnapshots)
        {
            Snapshot.ClockOffsetSeconds = Offset;
        }
    }
    // Moves on only for a batch that was written under the store's own number. An empty batch used
    // none, and a batch with an Id brought its own. AlreadyApplied counts here as well, otherwise
    // the next batch would reuse a taken number and be dropped.
    NextSequence += !Batch.IsEmpty() && !Batch.Id ? 1 : 0;
    Link.Succeeded();
    return true;
}

// Fills one snapshot per read. Settings go before windows, because the windows are stored inside
// the settings, and the days pass through Image, which may hold days that this answer leaves out.
void FPostgresLedgerStore::ReadUsers(const TArray<FLedgerReadRequest>& Reads, const FPostgresResult& Users,
                                     const FPostgresResult& Windows, const FPostgresResult& Days, double ServerSeconds,
                                     TArray<FLedgerUserSnapshot>& OutSnapshots)
{
    for (const FLedgerReadRequest& Read : Reads)
    {
        // All snapshots are created before the first row is read, so place n is at index n - 1 and
        // the pointers from SnapshotOf are not moved by a growing array.
        OutSnapshots[OutSnapshots.Emplace()].Requested.Day = Read.Day;
    }
    // Column 0 of every row is its read's place, from 1.
    const auto SnapshotOf = [&OutSnapshots](const FPostgresResult& Rows, int32 Row) -> FLedgerUserSnapshot* {
        const int64 Place = Rows.GetInt64(Row, 0);
        return Place >= 1 && Place <= OutSnapshots.Num() ? &OutSnapshots[static_cast<int32>(Place - 1)] : nullptr;
    };
    for (int32 Row = 0; Row < Users.NumRows(); ++Row)
    {
        if (FLedgerUserSnapshot* Snapshot = SnapshotOf(Users, Row))
        {
            Snapshot->Settings = ReadSettingsRow(Users, Row);
        }
    }
    for (int32 Row = 0; Row < Windows.NumRows(); ++Row)
    {
        FLedgerUserSnapshot* Snapshot = SnapshotOf(Windows, Row);
        // Window rows of a user without a settings row are dropped, as there is nothing to attach
        // them to.
        if (Snapshot && Snapshot->Settings)
        {
            FLedgerWindowRows::Read(FString::FromUtf8(Windows.GetText(Row, 1)),
                                    FString::FromUtf8(Windows.GetText(Row, 2)), Snapshot->Settings->Windows);
        }
    }
    // The rows a snapshot's days come from: changed ones go into the image, which answers.
    TArray<TArray<FPlayTimeLedgerDay>> Changed;
    // One list per read, also for users without rows, so that the index of a read finds its own
    // list.
    for (int32 Index = 0; Index < Reads.Num(); ++Index)
    {
        Changed.Emplace();
    }
    for (int32 Row = 0; Row < Days.NumRows(); ++Row)
    {
        const int64 Place = Days.GetInt64(Row, 0);
        FPlayTimeLedgerDay Day;
        // The place is checked first; a row whose day cannot be read is left out without failing
        // the whole read.
        if (Place >= 1 && Place <= Reads.Num() && ReadDayRow(Days, Row, 1, Day))
        {
            Changed[static_cast<int32>(Place - 1)].Add(Day);
        }
    }
    for (int32 Index = 0; Index < Reads.Num(); ++Index)
    {
        const FString& Key = *Reads[Index].UserKey;
        // The third argument is true for a user the image has no time for, the same test that put
        // null into Since, so the rows are then the latest days and not just changes. Take also
        // runs with an empty list, and before Fill, so that the snapshot includes what just
        // arrived.
        Image.Take(Key, Changed[Index], !Image.ChangedSince(Key), ServerSeconds);
        Image.Fill(Key, OutSnapshots[Index]);
    }
}

bool FPostgresLedgerStore::ReadHistory(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                                       TArray<FPlayTimeLedgerTitleDay>& OutTitles, FString& OutError)
{
    OutDays.Reset();
    OutTitles.Reset();
    FPostgresConnection* Connection = Acquire(OutError);
    const FUtf8String Key = UserKey.ToUtf8();
    // ReadDays has already reported its own error through Fail, so a plain false is enough here.
    // Without a connection it is not called at all.
    if (!Connection || !ReadDays(*Connection, Key.Get(), NumDays, OutDays, OutError))
    {
        return false;
    }
    // The oldest day found is the lower bound for the titles, so without any days the second query
    // is skipped and both lists stay empty.
    if (!OutDays.IsEmpty())
    {
        const FUtf8String Oldest = OutDays.Last().Day.ToString().ToUtf8();
        const FPostgresResult Rows = Connection->Execute(SelectTitleHistorySql, {Key.Get(), Oldest.Get()});
        if (!Rows.IsOk())
        {
            // The days are dropped again when the titles cannot be read, so a failed call does not
            // leave half a history behind.
            OutDays.Reset();
            return Fail(Rows.GetError(), OutError);
        }
        for (int32 Row = 0; Row < Rows.NumRows(); ++Row)
        {
            // The day starts as a placeholder that Parse fills in below; a row whose day does not
            // parse is not added.
            FPlayTimeLedgerTitleDay Share{FCalendarDay(), FString::FromUtf8(Rows.GetText(Row, 1)),
                                          FPlayTimeLedgerDay::ClampPlayed(Rows.GetDouble(Row, 2))};
            if (FCalendarDay::Parse(*FString::FromUtf8(Rows.GetText(Row, 0)), Share.Day))
            {
                OutTitles.Add(Share);
            }
        }
    }
    Link.Succeeded();
    return true;
}

// The limit applies to stored rows, so skipped unreadable days can leave fewer than NumDays. A
// NumDays of 0 gives an empty list, while the server rejects a negative limit, which ends in Fail.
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
