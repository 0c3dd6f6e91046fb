/*
 * Stores unsent batches and a per-user cache in SQLite tables and reads them back at the start of
 * a run. Load, Keep and Cache each run as one transaction through InTransaction, which opens the
 * file on first use with EnsureOpen. Opening reads the file's user_version and then creates the
 * tables, upgrades them step by step, or moves the file aside and starts again. The outbox_ tables
 * hold the two batches, told apart by kind, and the cache_ tables hold one set of rows per user.
 * The column lists and placeholders of the settings come from one field table, so the position a
 * statement binds or reads at must match the order its SQL names the columns in.
 */
#include "Store/LedgerOutbox.h"

#include "PlayTimeLedgerLog.h"
#include "Store/LedgerDatabaseFile.h"
#include "Store/LedgerSqlText.h"
#include "Store/LedgerWindowRows.h"
#include "Store/SqliteSettingColumns.h"
#include "Store/SqliteStatement.h"
#include "Time/WallClock.h"

#include <sqlite3.h>

#include <string>

namespace
{
// Kind 0 is the batch last tried (with its id), kind 1 what waited behind it.
constexpr int32 TriedKind = 0;
constexpr int32 WaitingKind = 1;

// Empty text is kept as '', so every text column is NOT NULL; each has a default, as a column added
// to rows already there needs one.
constexpr const char* ColumnType(const FLedgerSettingField& Field)
{
    return FSqliteSettingColumns::Type(Field, ESqliteEmptyText::Empty, true);
}

// The tables with every setting's column, of any outbox version; older outboxes gain the columns of
// each later version (Upgrade), so what waits in them stays.
constexpr auto CreateSql = MakeLedgerSqlText([](auto Sql) {
    // Both settings tables get their columns from this one list, so BindSettings and ReadSettings
    // work on either of them with only a different first position.
    const auto AppendSettings = [](auto& Text) {
        Text.AppendEachSetting([](auto& Each, const FLedgerSettingField& Field, int32) {
            Each.Append(Field.Column).Append(" ").Append(ColumnType(Field));
        });
    };
    Sql.Append(
        "CREATE TABLE IF NOT EXISTS outbox_batches (kind INTEGER PRIMARY KEY, session_id TEXT, sequence INTEGER);"
        "CREATE TABLE IF NOT EXISTS outbox_days ("
        " kind INTEGER NOT NULL, user_key TEXT NOT NULL, day TEXT NOT NULL,"
        " title TEXT NOT NULL, played_seconds REAL NOT NULL, bonus_minutes INTEGER NOT NULL,"
        " PRIMARY KEY (kind, user_key, day, title));"
        "CREATE TABLE IF NOT EXISTS outbox_settings (kind INTEGER NOT NULL, user_key TEXT NOT NULL, "
        "windows TEXT NOT NULL, ");
    AppendSettings(Sql);
    Sql.Append(
        ", PRIMARY KEY (kind, user_key));"
        "CREATE TABLE IF NOT EXISTS cache_users (user_key TEXT PRIMARY KEY NOT NULL, has_settings INTEGER NOT NULL, "
        "windows TEXT NOT NULL, ");
    AppendSettings(Sql);
    // The version is written last. Creation runs outside a transaction, so if it is cut short the
    // file still reads 0, and the next open runs the whole text again; IF NOT EXISTS passes over
    // the tables already made.
    return Sql
        .Append(");"
                "CREATE TABLE IF NOT EXISTS cache_days ("
                " user_key TEXT NOT NULL, day TEXT NOT NULL, played_seconds REAL NOT NULL,"
                " bonus_minutes INTEGER NOT NULL, PRIMARY KEY (user_key, day));"
                "CREATE TABLE IF NOT EXISTS cache_title_days ("
                " user_key TEXT NOT NULL, day TEXT NOT NULL, title TEXT NOT NULL,"
                " played_seconds REAL NOT NULL, PRIMARY KEY (user_key, day, title));"
                "PRAGMA user_version = ")
        .AppendNumber(FLedgerOutbox::SchemaVersion)
        .Append(";");
});

// What a version adds beside the settings' columns. Version 5: the title of each waiting day's seconds
// (empty in an older file's rows: the title of the run that sends them, as the older version sent them)
// and the cached titles' shares (cache_title_days, which CreateSql makes).
const char* VersionTablesSql(int32 Version)
{
    // SQLite cannot change a primary key with ALTER TABLE, so adding title to the key means
    // renaming the table, making it anew, copying the rows and dropping the old one. This text
    // must run inside Upgrade's transaction: a stop between the rename and the copy would
    // otherwise leave the waiting days in outbox_days_4.
    return Version != 5 ? ""
                        : "ALTER TABLE outbox_days RENAME TO outbox_days_4;"
                          "CREATE TABLE outbox_days (kind INTEGER NOT NULL, user_key TEXT NOT NULL, day TEXT NOT NULL,"
                          " title TEXT NOT NULL, played_seconds REAL NOT NULL, bonus_minutes INTEGER NOT NULL,"
                          " PRIMARY KEY (kind, user_key, day, title));"
                          "INSERT INTO outbox_days (kind, user_key, day, title, played_seconds, bonus_minutes)"
                          " SELECT kind, user_key, day, '', played_seconds, bonus_minutes FROM outbox_days_4;"
                          "DROP TABLE outbox_days_4;";
}

// The settings' columns that Version added, to both tables that keep settings, and its tables.
std::string UpgradeToVersionSql(int32 Version)
{
    std::string Sql;
    for (const FLedgerSettingField& Field : LedgerSettingFields)
    {
        for (const char* Table : {"outbox_settings", "cache_users"})
        {
            Sql += Field.OutboxSince == Version ? std::string("ALTER TABLE ") + Table + " ADD COLUMN " + Field.Column +
                                                      " " + ColumnType(Field) + ";"
                                                : "";
        }
    }
    return Sql + VersionTablesSql(Version) + "PRAGMA user_version = " + std::to_string(Version) + ";";
}
// A file below this version, or one that reads as -1, goes to StartAfresh. Version 0 is the
// exception: it is a new file with no tables yet.
constexpr int64 OldestUpgradableVersion = 2;

// Places 1 to 3 are kind, user_key and windows, so the described settings start at ?4. That
// matches BindSettings called with First = 3, which binds the windows at 3 and the fields from 4
// on.
constexpr auto AddSettingsSql = MakeLedgerSqlText([](auto Sql) {
    return Sql.Append("INSERT OR REPLACE INTO outbox_settings (kind, user_key, windows, ")
        .AppendColumns()
        .Append(") VALUES (?1, ?2, ?3, ")
        .AppendPlaces('?', 4)
        .Append(")");
});
// The user key is column 0, so ReadSettings starts at column 1 with the windows and finds the
// fields from column 2 on.
constexpr auto SelectSettingsSql = MakeLedgerSqlText([](auto Sql) {
    return Sql.Append("SELECT user_key, windows, ").AppendColumns().Append(" FROM outbox_settings WHERE kind = ?1");
});
constexpr auto CacheUserSql = MakeLedgerSqlText([](auto Sql) {
    return Sql.Append("INSERT OR REPLACE INTO cache_users (user_key, has_settings, windows, ")
        .AppendColumns()
        .Append(") VALUES (?1, ?2, ?3, ")
        .AppendPlaces('?', 4)
        .Append(")");
});
// has_settings sits between the key and the windows, so ReadSettings starts at column 2 here, one
// later than for outbox_settings.
constexpr auto SelectCachedUsersSql = MakeLedgerSqlText([](auto Sql) {
    return Sql.Append("SELECT user_key, has_settings, windows, ").AppendColumns().Append(" FROM cache_users");
});

constexpr const char* ClearSql = "DELETE FROM outbox_batches; DELETE FROM outbox_days; DELETE FROM outbox_settings;";
constexpr const char* AddBatchSql = "INSERT INTO outbox_batches (kind, session_id, sequence) VALUES (?1, ?2, ?3)";
// Increments with the same kind, user, day and title add up in one row instead of failing on the
// key: 60 seconds and then 45 leave 105. In the update part a bare column name means the value
// already stored.
constexpr const char* AddDaySql =
    "INSERT INTO outbox_days (kind, user_key, day, played_seconds, bonus_minutes, title)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (kind, user_key, day, title) DO UPDATE SET"
    " played_seconds = played_seconds + ?4, bonus_minutes = bonus_minutes + ?5";
constexpr const char* SelectBatchSql = "SELECT session_id, sequence FROM outbox_batches WHERE kind = ?1";
constexpr const char* SelectDaysSql =
    "SELECT user_key, day, played_seconds, bonus_minutes, title FROM outbox_days WHERE kind = ?1";
constexpr const char* ClearCachedDaysSql = "DELETE FROM cache_days WHERE user_key = ?1";
constexpr const char* CacheDaySql =
    "INSERT OR REPLACE INTO cache_days (user_key, day, played_seconds, bonus_minutes) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* ClearCachedTitlesSql = "DELETE FROM cache_title_days WHERE user_key = ?1";
constexpr const char* CacheTitleSql =
    "INSERT OR REPLACE INTO cache_title_days (user_key, day, title, played_seconds) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* SelectCachedTitlesSql =
    "SELECT day, title, played_seconds FROM cache_title_days WHERE user_key = ?1";
// LoadCache takes the first row as the latest day, so the order matters. It compares text, which
// works only while the stored form of a day sorts the same way as the calendar.
constexpr const char* SelectCachedDaysSql =
    "SELECT day, played_seconds, bonus_minutes FROM cache_days WHERE user_key = ?1 ORDER BY day DESC";

// A plan's rows as "Day=Hours" lines, the form FLedgerWindowRows keeps them in.
FString WindowsText(const FPlayTimeLedgerWindowPlan& Windows)
{
    // Every line ends with a newline, the last one too, because ReadWindowsText takes a line only
    // when it reaches its newline. A plan without rows gives empty text, which reads back as an
    // untouched plan.
    FString Text;
    FLedgerWindowRows::ForEach(Windows, [&Text](const FString& Day, const FString& Hours) {
        Text += Day;
        Text += TEXT("=");
        Text += Hours;
        Text += TEXT("\n");
    });
    return Text;
}

// Reverses WindowsText. For "ab=cd" and a newline, the newline is at index 5, the line is "ab=cd"
// and the equals sign is at 2, so the day is "ab", the hours are "cd" and the next line starts at
// 6. Text after the last newline is ignored.
FPlayTimeLedgerWindowPlan ReadWindowsText(const FString& Text)
{
    FPlayTimeLedgerWindowPlan Plan;
    int32 LineStart = 0;
    for (int32 Index = 0; Index < Text.Len(); ++Index)
    {
        if (Text[Index] != TEXT('\n'))
        {
            continue;
        }
        const FString Line = Text.Mid(LineStart, Index - LineStart);
        const int32 Equals = Line.Find(TEXT("="));
        // Skips a line that has no equals sign, and one that starts with it and so names no day;
        // the other lines still count.
        if (Equals > 0)
        {
            FLedgerWindowRows::Read(Line.Left(Equals), Line.Mid(Equals + 1), Plan);
        }
        LineStart = Index + 1;
    }
    return Plan;
}

// Columns from First: windows, then the described settings.
void BindSettings(FSqliteStatement& Statement, int32 First, const FPlayTimeLedgerUserSettings& Settings)
{
    Statement.Bind(First, WindowsText(Settings.Windows));
    FSqliteSettingColumns::Bind(Statement, First + 1, Settings, ESqliteEmptyText::Empty);
}

FPlayTimeLedgerUserSettings ReadSettings(const FSqliteStatement& Row, int32 First)
{
    FPlayTimeLedgerUserSettings Settings;
    Settings.Windows = ReadWindowsText(Row.ColumnText(First));
    FSqliteSettingColumns::Read(Row, First + 1, Settings);
    return Settings;
}

// Gives one lasting string per distinct text, for user keys and titles alike, by a linear search
// that keeps texts differing only in case apart. The pointer is to the shared string and not to
// its slot in Keys, so it survives the array growing, but it is valid only as long as something
// holds that shared reference.
const FString* KeyFor(const FString& Text, TArray<TSharedRef<const FString>>& Keys)
{
    for (const TSharedRef<const FString>& Key : Keys)
    {
        if (Key->Equals(Text, ESearchCase::CaseSensitive))
        {
            return &*Key;
        }
    }
    return &*Keys[Keys.Add(MakeShared<const FString>(Text))];
}
} // namespace

FLedgerOutbox::FLedgerOutbox(const FString& InPath) : Path(InPath) {}

FLedgerOutbox::~FLedgerOutbox()
{
    CloseDatabase();
}

// The cached statements belong to the connection and must go first: sqlite3_close_v2 keeps a
// connection alive behind the scenes while statements on it remain. Closing a null handle does
// nothing, so this may run at any time, also twice. With Database null again, the next EnsureOpen
// starts over.
void FLedgerOutbox::CloseDatabase()
{
    Statements.Clear();
    sqlite3_close_v2(Database);
    Database = nullptr;
}

bool FLedgerOutbox::EnsureOpen(FString& OutError)
{
    // Upgrade gets back here through InTransaction while the first call is still opening the file.
    // The handle is set by then, so this answers at once and does not open it again.
    if (Database)
    {
        return true;
    }
    if (!FLedgerDatabaseFile::IsMemory(Path) && !FLedgerDatabaseFile::CreateFolders(Path, OutError))
    {
        return false;
    }
    // NOMUTEX leaves out SQLite's own lock around the connection, so two threads must never use it
    // at the same time.
    const int32 Result = sqlite3_open_v2(Path.ToUtf8().Get(), &Database,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (Result != SQLITE_OK)
    {
        // SQLite usually leaves a handle even when opening fails; it carries the message and still
        // has to be closed. The message is therefore read before CloseDatabase. Without a handle
        // only the result code can explain the failure.
        OutError = Database ? TakeError() : FString::FromUtf8(sqlite3_errstr(Result));
        CloseDatabase();
        return false;
    }
    // One process at a time uses an outbox; a second one waits for it rather than failing.
    sqlite3_busy_timeout(Database, 2000);
    // SQLite does not read the file's content on opening, so this is the first step that notices a
    // file that is no database.
    const int64 Version = ReadVersion();
    if (Version >= OldestUpgradableVersion && Version < SchemaVersion && !Upgrade(OutError))
    {
        CloseDatabase();
        return false;
    }
    // Version is still the number read before Upgrade, which lies between the oldest upgradable
    // version and SchemaVersion, so a file just upgraded passes this check and goes on to
    // CreateSql.
    if (Version != 0 && (Version < OldestUpgradableVersion || Version > SchemaVersion))
    {
        return StartAfresh(Version, OutError);
    }
    // Runs on every open, not just for a new file: after an upgrade it adds the tables that the
    // upgrade steps leave to it, such as cache_title_days, and in a complete file it changes no
    // table.
    if (!Execute(CreateSql.Get(), OutError))
    {
        CloseDatabase();
        return false;
    }
    return true;
}

// An empty file that SQLite has just created reads 0, the default of user_version, which
// EnsureOpen takes as new.
int64 FLedgerOutbox::ReadVersion()
{
    FSqliteStatement Version(Database, "PRAGMA user_version");
    // A file that is no database reads as a version no outbox has.
    return Version.Step() == SQLITE_ROW ? Version.ColumnInt(0) : -1;
}

bool FLedgerOutbox::StartAfresh(int64 Version, FString& OutError)
{
    // Closed before the rename, so that this connection no longer holds the file or its journal
    // files while they are moved.
    CloseDatabase();
    FString MovedTo;
    if (FLedgerDatabaseFile::IsMemory(Path) ||
        !FLedgerDatabaseFile::MoveAside(Path, FWallClock::UtcSeconds(), MovedTo, OutError))
    {
        return false;
    }
    // What it holds is not lost: the file stays, for a program that reads its version.
    CORE_LOG(LogPlayTimeLedger, Warning,
             TEXT("PlayTimeLedger: the outbox %s is not one this program reads (version %lld); moved aside to %s, "
                  "a new one starts"),
             *Path, static_cast<long long>(Version), *MovedTo);
    // The path is free after the move, so this opens an empty file of version 0 and goes straight
    // on to creating the tables.
    return EnsureOpen(OutError);
}

bool FLedgerOutbox::Upgrade(FString& OutError)
{
    return InTransaction(OutError, [this](FString& Error) {
        // Read again under the lock: another process may have upgraded the file meanwhile.
        const int64 Version = ReadVersion();
        bool bDone = true;
        // A file at version 3 with a schema of 5 runs the steps for 4 and then 5. All of them
        // share one transaction, user_version included, so a failure in step 5 leaves the file at
        // 3. If another process has already finished the upgrade, the loop has no steps and the
        // result is still true.
        for (int32 Next = int32(Version) + 1; bDone && Next <= SchemaVersion; ++Next)
        {
            bDone = Execute(UpgradeToVersionSql(Next).c_str(), Error);
        }
        return bDone;
    });
}

// Sql may hold several statements; sqlite3_exec runs them in order and stops at the first that
// fails. The ones before it stay in effect unless a transaction around the call is rolled back.
bool FLedgerOutbox::Execute(const char* Sql, FString& OutError)
{
    if (sqlite3_exec(Database, Sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    {
        OutError = TakeError();
        return false;
    }
    return true;
}

// SQLite keeps one message per connection and later calls replace it, so this must be called right
// after the failure, before a rollback or a close.
FString FLedgerOutbox::TakeError()
{
    return FString::FromUtf8(sqlite3_errmsg(Database));
}

// IMMEDIATE takes the write lock at the start, so waiting for another process happens here and not
// halfway through Work. Work must not call InTransaction itself, because SQLite refuses a BEGIN
// inside a transaction.
template <typename WorkType> bool FLedgerOutbox::InTransaction(FString& OutError, WorkType&& Work)
{
    if (!EnsureOpen(OutError) || !Execute("BEGIN IMMEDIATE", OutError))
    {
        return false;
    }
    if (Work(OutError) && Execute("COMMIT", OutError))
    {
        return true;
    }
    // Also reached when COMMIT fails, which can leave the transaction open. It bypasses Execute so
    // that OutError keeps the first reason; the rollback's own result does not matter, as SQLite
    // may already have rolled back by itself.
    sqlite3_exec(Database, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool FLedgerOutbox::Load(const FString& Title, FLedgerBatch& OutTried, FLedgerBatch& OutWaiting,
                         FMemoryLedgerStore& OutCached, TArray<TSharedRef<const FString>>& OutKeys, FString& OutError)
{
    OutTried.Reset();
    OutWaiting.Reset();
    const bool bLoaded = InTransaction(OutError, [&](FString& Error) {
        // One transaction covers the cache and both batches, so they come from the same state of
        // the file even if another process writes to it.
        return LoadCache(OutCached, Error) && LoadBatch(TriedKind, Title, OutTried, OutKeys, Error) &&
               LoadBatch(WaitingKind, Title, OutWaiting, OutKeys, Error);
    });
    if (!bLoaded)
    {
        // A batch read only in part could carry its id without all of its seconds, so the caller
        // gets both batches whole or both empty. OutCached and OutKeys are not undone and may hold
        // what was read before the failure.
        OutTried.Reset();
        OutWaiting.Reset();
    }
    return bLoaded;
}

bool FLedgerOutbox::LoadBatch(int32 Kind, const FString& Title, FLedgerBatch& OutBatch,
                              TArray<TSharedRef<const FString>>& Keys, FString& OutError)
{
    FSqliteStatement Batch(Statements, Database, SelectBatchSql);
    Batch.Bind(1, static_cast<int64>(Kind));
    // The id stays unset when there is no row for this kind, and also when session_id is NULL,
    // which is how KeepBatch writes a batch that had no id.
    if (Batch.Step() == SQLITE_ROW && !Batch.IsColumnNull(0))
    {
        const FUtf8String Session = Batch.ColumnText(0).ToUtf8();
        OutBatch.Id = FLedgerBatchId{Session, Batch.ColumnInt(1)};
    }
    FSqliteStatement Days(Statements, Database, SelectDaysSql);
    Days.Bind(1, static_cast<int64>(Kind));
    int32 Result = SQLITE_ROW;
    while ((Result = Days.Step()) == SQLITE_ROW)
    {
        const FString RowTitle = Days.ColumnText(4);
        // An empty title takes the address of the caller's Title and not a copy. Besides rows from
        // older files this covers increments that KeepBatch stored without a title.
        FLedgerIncrement Increment{KeyFor(Days.ColumnText(0), Keys),
                                   RowTitle.IsEmpty() ? &Title : KeyFor(RowTitle, Keys), FPlayTimeLedgerDay()};
        // A row whose day cannot be parsed is left out and the rest of the batch still loads.
        if (FCalendarDay::Parse(*Days.ColumnText(1), Increment.Amount.Day))
        {
            Increment.Amount.PlayedSeconds = Days.ColumnDouble(2);
            Increment.Amount.BonusMinutes = FPlayTimeLedgerDay::ClampBonus(Days.ColumnInt(3));
            OutBatch.AddIncrement(Increment);
        }
    }
    // The loop ends on anything that is not a row. Only SQLITE_DONE means that all rows were read;
    // any other result would pass a shortened batch off as complete.
    if (Result != SQLITE_DONE)
    {
        OutError = TakeError();
        return false;
    }
    FSqliteStatement Settings(Statements, Database, SelectSettingsSql.Get());
    Settings.Bind(1, static_cast<int64>(Kind));
    while ((Result = Settings.Step()) == SQLITE_ROW)
    {
        OutBatch.SetSettings(FLedgerSettingsChange{KeyFor(Settings.ColumnText(0), Keys), ReadSettings(Settings, 1)});
    }
    if (Result != SQLITE_DONE)
    {
        OutError = TakeError();
        return false;
    }
    return true;
}

bool FLedgerOutbox::LoadCache(FMemoryLedgerStore& OutCached, FString& OutError)
{
    FSqliteStatement Users(Statements, Database, SelectCachedUsersSql.Get());
    // Shared by the outer loop and both inner ones. An inner loop that ends well leaves
    // SQLITE_DONE, which the next user's Step replaces; an inner failure breaks out with its code
    // still here, so the single check after the loop reports it.
    int32 Result = SQLITE_ROW;
    while ((Result = Users.Step()) == SQLITE_ROW)
    {
        const FString UserKey = Users.ColumnText(0);
        FLedgerUserSnapshot Snapshot;
        // With has_settings 0 the row holds only default values, put there because the columns are
        // NOT NULL. Settings stays unset then, which keeps a user without settings apart from one
        // whose settings equal the defaults.
        if (Users.ColumnInt(1) != 0)
        {
            Snapshot.Settings = ReadSettings(Users, 2);
        }
        FSqliteStatement Days(Statements, Database, SelectCachedDaysSql);
        Days.Bind(1, UserKey);
        while ((Result = Days.Step()) == SQLITE_ROW)
        {
            FPlayTimeLedgerDay Day;
            if (FCalendarDay::Parse(*Days.ColumnText(0), Day.Day))
            {
                Day.PlayedSeconds = FPlayTimeLedgerDay::ClampPlayed(Days.ColumnDouble(1));
                Day.BonusMinutes = FPlayTimeLedgerDay::ClampBonus(Days.ColumnInt(2));
                Snapshot.Recent.Add(Day);
            }
        }
        if (Result != SQLITE_DONE)
        {
            break;
        }
        TArray<FPlayTimeLedgerTitleDay> Titles;
        FSqliteStatement TitleRows(Statements, Database, SelectCachedTitlesSql);
        TitleRows.Bind(1, UserKey);
        while ((Result = TitleRows.Step()) == SQLITE_ROW)
        {
            FPlayTimeLedgerTitleDay Share{FCalendarDay(), TitleRows.ColumnText(1),
                                          FPlayTimeLedgerDay::ClampPlayed(TitleRows.ColumnDouble(2))};
            if (FCalendarDay::Parse(*TitleRows.ColumnText(0), Share.Day))
            {
                Titles.Add(Share);
            }
        }
        if (Result != SQLITE_DONE)
        {
            break;
        }
        // Rows arrive newest first, so the first one that parsed is the latest day and also stands
        // in for the requested one. Without any, Requested keeps its zeros and Latest stays unset.
        if (!Snapshot.Recent.IsEmpty())
        {
            Snapshot.Requested = Snapshot.Recent[0];
            Snapshot.Latest = Snapshot.Recent[0];
        }
        OutCached.Remember(UserKey, Snapshot);
        OutCached.RememberTitles(UserKey, Titles);
    }
    if (Result != SQLITE_DONE)
    {
        OutError = TakeError();
        return false;
    }
    return true;
}

bool FLedgerOutbox::Keep(const FLedgerBatch& Tried, const FLedgerBatch& Waiting, FString& OutError)
{
    return InTransaction(OutError, [&](FString& Error) {
        // Deleting and inserting share one transaction, so a failure or crash in between leaves
        // the batches kept before, not an empty outbox.
        return Execute(ClearSql, Error) && KeepBatch(TriedKind, Tried, Error) && KeepBatch(WaitingKind, Waiting, Error);
    });
}

// Writes one head row and then the batch's days and settings under Kind. The head is a plain
// INSERT with kind as its key, so rows of the same kind must have been cleared before, as Keep
// does. An empty batch writes nothing and loads as an empty one.
bool FLedgerOutbox::KeepBatch(int32 Kind, const FLedgerBatch& Batch, FString& OutError)
{
    if (Batch.IsEmpty())
    {
        return true;
    }
    FSqliteStatement Head(Statements, Database, AddBatchSql);
    Head.Bind(1, static_cast<int64>(Kind));
    if (Batch.Id)
    {
        Head.Bind(2, FString::FromUtf8(Batch.Id->SessionId.Get()));
        Head.Bind(3, Batch.Id->Sequence);
    }
    else
    {
        Head.BindNull(2);
        Head.BindNull(3);
    }
    bool bDone = Head.Run();
    // bDone in the loop conditions stops at the first row that fails, so no later row replaces the
    // message that TakeError reads at the end.
    for (int32 Index = 0; bDone && Index < Batch.Increments.Num(); ++Index)
    {
        const FLedgerIncrement& Increment = Batch.Increments[Index];
        FSqliteStatement Day(Statements, Database, AddDaySql);
        Day.Bind(1, static_cast<int64>(Kind));
        Day.Bind(2, *Increment.UserKey);
        Day.Bind(3, Increment.Amount.Day.ToString());
        Day.Bind(4, Increment.Amount.PlayedSeconds);
        Day.Bind(5, static_cast<int64>(Increment.Amount.BonusMinutes));
        Day.Bind(6, Increment.Title ? *Increment.Title : FString());
        bDone = Day.Run();
    }
    // The statement replaces on a conflict, so if a batch held two changes for one user, the later
    // one would stay.
    for (int32 Index = 0; bDone && Index < Batch.Settings.Num(); ++Index)
    {
        FSqliteStatement Settings(Statements, Database, AddSettingsSql.Get());
        Settings.Bind(1, static_cast<int64>(Kind));
        Settings.Bind(2, *Batch.Settings[Index].UserKey);
        BindSettings(Settings, 3, Batch.Settings[Index].Settings);
        bDone = Settings.Run();
    }
    if (!bDone)
    {
        OutError = TakeError();
    }
    return bDone;
}

bool FLedgerOutbox::Cache(const TArray<FLedgerReadRequest>& Users, FMemoryLedgerStore& Cached, FString& OutError)
{
    TArray<FLedgerUserSnapshot> Snapshots;
    // The empty batch adds nothing; the call serves to read the users back from memory. The loop
    // below pairs Snapshots[Index] with Users[Index], so it relies on one snapshot per request, in
    // the same order.
    Cached.Flush(FLedgerBatch(), Users, Snapshots, OutError);
    return InTransaction(OutError, [&](FString& Error) {
        bool bDone = true;
        TArray<FPlayTimeLedgerDay> Days;
        TArray<FPlayTimeLedgerTitleDay> Titles;
        for (int32 Index = 0; bDone && Index < Users.Num(); ++Index)
        {
            const FString& UserKey = *Users[Index].UserKey;
            const FLedgerUserSnapshot& Snapshot = Snapshots[Index];
            FSqliteStatement User(Statements, Database, CacheUserSql.Get());
            User.Bind(1, UserKey);
            User.Bind(2, static_cast<int64>(Snapshot.Settings ? 1 : 0));
            // The NOT NULL columns need values even for a user without settings, so defaults are
            // bound and has_settings = 0 tells LoadCache to ignore them.
            BindSettings(User, 3, Snapshot.Settings.Get(FPlayTimeLedgerUserSettings()));
            FSqliteStatement Clear(Statements, Database, ClearCachedDaysSql);
            Clear.Bind(1, UserKey);
            FSqliteStatement ClearTitles(Statements, Database, ClearCachedTitlesSql);
            ClearTitles.Bind(1, UserKey);
            // Replacing rows one by one would leave days that have dropped out of the snapshot:
            // with 37 recent days kept, the day after would make 38 rows. The user's old days and
            // shares are therefore deleted before the new ones go in.
            bDone = User.Run() && Clear.Run() && ClearTitles.Run();
            for (int32 Day = 0; bDone && Day < Snapshot.Recent.Num(); ++Day)
            {
                FSqliteStatement Row(Statements, Database, CacheDaySql);
                Row.Bind(1, UserKey);
                Row.Bind(2, Snapshot.Recent[Day].Day.ToString());
                Row.Bind(3, Snapshot.Recent[Day].PlayedSeconds);
                Row.Bind(4, static_cast<int64>(Snapshot.Recent[Day].BonusMinutes));
                bDone = Row.Run();
            }
            // Only Titles is used from this; the day rows were already written from the snapshot.
            // The same NumRecentDays limit is passed here.
            Cached.ReadHistory(UserKey, FLedgerUserSnapshot::NumRecentDays, Days, Titles, Error);
            for (int32 Share = 0; bDone && Share < Titles.Num(); ++Share)
            {
                FSqliteStatement Row(Statements, Database, CacheTitleSql);
                Row.Bind(1, UserKey);
                Row.Bind(2, Titles[Share].Day.ToString());
                Row.Bind(3, Titles[Share].Title);
                Row.Bind(4, Titles[Share].PlayedSeconds);
                bDone = Row.Run();
            }
        }
        if (!bDone)
        {
            Error = TakeError();
        }
        // One failed row rolls back the rows of all Users, so the cache is renewed for the whole
        // list or stays as it was.
        return bDone;
    });
}
