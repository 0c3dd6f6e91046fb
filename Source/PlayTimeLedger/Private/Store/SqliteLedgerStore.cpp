/*
 * Keeps the ledger in one SQLite file: totals per user and day, shares per title, settings and
 * play windows. Flush and ReadHistory first go through EnsureSameFile, which opens the file when
 * needed and notices when another one has taken its place. Flush then applies the batch and reads
 * the snapshots in a single transaction, so either all of it counts or none. Reported SQLite
 * failures pass through TakeError, whose recorded code steers the schema retry and the read-only
 * fallback, and whose flag makes Open move a damaged file aside. Cached statements belong to the
 * connection and go before it does.
 */
#include "Store/SqliteLedgerStore.h"

#include "PlayTimeLedgerLog.h"
#include "Store/LedgerDatabaseFile.h"
#include "Store/LedgerSqlText.h"
#include "Store/LedgerWindowRows.h"
#include "Store/SqliteSettingColumns.h"
#include "Store/SqliteStatement.h"
#include "Time/WallClock.h"

#include <sqlite3.h>

#include <chrono>
#include <iterator>
#include <string>
#include <thread>

namespace
{
// What each schema version (from 1) adds beside the settings' columns, which LedgerSettingFields
// gives. Version 2: play windows per user and weekday ("All" for every day, else "Monday" ...
// "Sunday"), each as the text the console takes; 5: each user's seconds per title and day.
constexpr const char* VersionTablesSql[] = {
    "CREATE TABLE IF NOT EXISTS ledger_days ("
    " user_key TEXT NOT NULL,"
    " day TEXT NOT NULL,"
    " played_seconds REAL NOT NULL DEFAULT 0,"
    " bonus_minutes INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (user_key, day));",
    "CREATE TABLE ledger_user_windows ("
    " user_key TEXT NOT NULL,"
    " day TEXT NOT NULL,"
    " hours TEXT NOT NULL,"
    " PRIMARY KEY (user_key, day));",
    "",
    "",
    "CREATE TABLE ledger_title_days ("
    " user_key TEXT NOT NULL, day TEXT NOT NULL, title TEXT NOT NULL,"
    " played_seconds REAL NOT NULL DEFAULT 0,"
    " PRIMARY KEY (user_key, day, title));",
};
// Entry N - 1 belongs to version N, so a version that adds only columns needs an empty entry to
// keep the later ones in place. The list may be shorter than SchemaVersion, but an entry past it
// would never run.
static_assert(std::size(VersionTablesSql) <= FSqliteLedgerStore::SchemaVersion);

// Version 1 creates the users' table with the settings of version 1; later ones add their columns.
std::string UpgradeToVersionSql(int32 Version)
{
    // A file at version 0 may be new or may already hold the version 1 tables; IF NOT EXISTS lets
    // both pass through this step.
    std::string Sql =
        Version == 1 ? "CREATE TABLE IF NOT EXISTS ledger_users ( user_key TEXT PRIMARY KEY NOT NULL" : "";
    for (const FLedgerSettingField& Field : LedgerSettingFields)
    {
        if (Field.SchemaSince == Version)
        {
            const std::string Column = std::string(Field.Column) + " " +
                                       FSqliteSettingColumns::Type(Field, ESqliteEmptyText::Null, Version > 1);
            // Version 1 grows the column list of the still open CREATE TABLE, so its pieces start
            // with a comma; a later version gives one complete ALTER TABLE statement per new
            // column.
            Sql += Version == 1 ? ", " + Column : "ALTER TABLE ledger_users ADD COLUMN " + Column + ";";
        }
    }
    Sql += Version == 1 ? ");" : "";
    Sql += Version <= int32(std::size(VersionTablesSql)) ? VersionTablesSql[Version - 1] : "";
    // The version number is part of the script, so it commits or rolls back together with the
    // tables it describes. Version 1 sets none: version 2 always follows in the same transaction.
    return Sql + (Version > 1 ? "PRAGMA user_version = " + std::to_string(Version) + ";" : "");
}

// Adds to the stored day instead of replacing it: 120 stored seconds and an increment of 30 leave
// 150. Several processes can therefore share a file, but a batch applied twice counts twice, which
// is why a failed flush has to be rolled back whole.
constexpr const char* AddToDaySql =
    "INSERT INTO ledger_days (user_key, day, played_seconds, bonus_minutes) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (user_key, day) DO UPDATE SET played_seconds = played_seconds + ?3,"
    " bonus_minutes = bonus_minutes + ?4";
constexpr const char* AddToTitleDaySql =
    "INSERT INTO ledger_title_days (user_key, day, title, played_seconds) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (user_key, day, title) DO UPDATE SET played_seconds = played_seconds + ?4";
constexpr const char* SelectTitleDaySql =
    "SELECT played_seconds FROM ledger_title_days WHERE user_key = ?1 AND day = ?2 AND title = ?3";
// Days are compared and sorted as text, so this relies on a day's text sorting in calendar order.
constexpr const char* SelectTitleDaysSql = "SELECT day, title, played_seconds FROM ledger_title_days"
                                           " WHERE user_key = ?1 AND day >= ?2 ORDER BY day DESC, title";
// The key is ?1 and the setting with index 0 is ?2. The update part uses the same numbers as the
// insert part, so ApplySettings binds each value once, starting at 2.
constexpr auto SetUserSql = MakeLedgerSqlText([](auto Sql) {
    return Sql.Append("INSERT INTO ledger_users (user_key, ")
        .AppendColumns()
        .Append(") VALUES (?1, ")
        .AppendPlaces('?', 2)
        .Append(") ON CONFLICT (user_key) DO UPDATE SET ")
        .AppendEachSetting([](auto& Text, const FLedgerSettingField& Field, int32 Index) {
            Text.Append(Field.Column).Append(" = ").AppendPlace('?', Index + 2);
        });
});
constexpr auto SelectUserSql = MakeLedgerSqlText(
    [](auto Sql) { return Sql.Append("SELECT ").AppendColumns().Append(" FROM ledger_users WHERE user_key = ?1"); });
constexpr const char* DeleteWindowsSql = "DELETE FROM ledger_user_windows WHERE user_key = ?1";
constexpr const char* AddWindowsSql = "INSERT INTO ledger_user_windows (user_key, day, hours) VALUES (?1, ?2, ?3)";
// Every day first: setting it drops the weekdays set before.
constexpr const char* SelectWindowsSql =
    "SELECT day, hours FROM ledger_user_windows WHERE user_key = ?1 ORDER BY day <> 'All'";

constexpr const char* SelectDaySql =
    "SELECT played_seconds, bonus_minutes FROM ledger_days WHERE user_key = ?1 AND day = ?2";
// Newest day first: ReadUserRows takes the first row as the latest day and ReadHistory takes the
// last as the oldest. The limit counts stored rows, including those ReadDayRow then skips.
constexpr const char* SelectDaysSql = "SELECT day, played_seconds, bonus_minutes FROM ledger_days"
                                      " WHERE user_key = ?1 ORDER BY day DESC LIMIT ?2";

// "file:<path>?immutable=1", the path's characters that mean something in a URI escaped.
std::string ImmutableUri(const FString& Path)
{
    std::string Uri = "file:";
    const FUtf8String Bytes = Path.ToUtf8();
    for (const char* Char = Bytes.Get(); *Char; ++Char)
    {
        // The percent sign is escaped too, or a path that contains "%23" would be decoded into
        // another name. A '#' (0x23) becomes "%23": the high four bits give the first digit, the
        // low four the second.
        if (*Char == '%' || *Char == '?' || *Char == '#')
        {
            static constexpr char Digits[] = "0123456789ABCDEF";
            Uri += '%';
            Uri += Digits[static_cast<unsigned char>(*Char) >> 4];
            Uri += Digits[static_cast<unsigned char>(*Char) & 15];
        }
        else
        {
            Uri += *Char;
        }
    }
    return Uri + "?immutable=1";
}

// A stored day whose key does not read as a day is skipped rather than shown as 1970-01-01.
bool ReadDayRow(const FSqliteStatement& Row, FPlayTimeLedgerDay& OutDay)
{
    // Expects the columns in the order of SelectDaysSql: day, seconds, bonus minutes.
    if (!FCalendarDay::Parse(*Row.ColumnText(0), OutDay.Day))
    {
        return false;
    }
    OutDay.PlayedSeconds = FPlayTimeLedgerDay::ClampPlayed(Row.ColumnDouble(1));
    OutDay.BonusMinutes = FPlayTimeLedgerDay::ClampBonus(Row.ColumnInt(2));
    return true;
}
} // namespace

FSqliteLedgerStore::FSqliteLedgerStore(const FString& InPath) : Path(InPath) {}

int FSqliteLedgerStore::OnBusy(void* Self, int Attempts)
{
    // As sqlite3_busy_timeout, but a stop that cannot wait ends the wait at once.
    static constexpr int32 PauseMilliseconds = 10;
    const FSqliteLedgerStore& Store = *static_cast<const FSqliteLedgerStore*>(Self);
    // SQLite passes how often it has already called for the same lock, so the time waited is
    // worked out from the count: at 50 attempts about 500 ms have passed. Returning 0 makes the
    // blocked call fail as busy; any other value makes SQLite try again.
    if ((Store.AbortFlag && Store.AbortFlag->load(std::memory_order_relaxed)) ||
        Attempts * PauseMilliseconds >= BusyTimeoutMilliseconds)
    {
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(PauseMilliseconds));
    return 1;
}

FSqliteLedgerStore::~FSqliteLedgerStore()
{
    Close();
}

FString FSqliteLedgerStore::Describe() const
{
    return FString(TEXT("SQLite file ")) + Path;
}

void FSqliteLedgerStore::Close()
{
    // Statements go first: sqlite3_close_v2 keeps a connection alive for as long as unfinished
    // statements belong to it. Closing a null Database does nothing, so Close may be called
    // repeatedly.
    Statements.Clear();
    sqlite3_close_v2(Database);
    Database = nullptr;
}

bool FSqliteLedgerStore::Open(FString& OutError)
{
    if (Database)
    {
        return true;
    }
    // If an earlier call already found the file damaged, it is not tried again but moved aside at
    // once. Only an unreadable file takes that path; one that is locked, forbidden or of a newer
    // schema stays where it is.
    EOpenResult Result = bMoveAsideOnOpen ? EOpenResult::Unreadable : TryOpen(OutError);
    if (Result != EOpenResult::Unreadable)
    {
        return Result == EOpenResult::Opened;
    }
    // Cleared before the second try, so the new file is opened normally and is not moved aside in
    // its turn.
    bMoveAsideOnOpen = false;
    FString MovedTo;
    FString MoveError;
    // An in-memory database has no file to move, so the error of the first try stands.
    if (FLedgerDatabaseFile::IsMemory(Path) ||
        !FLedgerDatabaseFile::MoveAside(Path, FWallClock::UtcSeconds(), MovedTo, MoveError))
    {
        OutError = MoveError.IsEmpty() ? OutError : MoveError;
        return false;
    }
    CORE_LOG(LogPlayTimeLedger, Warning,
             TEXT("PlayTimeLedger: %s could not be read (%s); moved aside to %s, a new file starts"), *Path, *OutError,
             *MovedTo);
    // Tried once only: a second unreadable result is returned as a failure instead of moving files
    // in a loop.
    Result = TryOpen(OutError);
    return Result == EOpenResult::Opened;
}

FSqliteLedgerStore::EOpenResult FSqliteLedgerStore::TryOpen(FString& OutError)
{
    const bool bMemory = FLedgerDatabaseFile::IsMemory(Path);
    if (!bMemory && !FLedgerDatabaseFile::CreateFolders(Path, OutError))
    {
        return EOpenResult::Failed;
    }
    EOpenResult Result = TryOpenWith(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, OutError);
    // The low byte of an extended code is its primary code: 526 (SQLITE_CANTOPEN_ISDIR) gives 14,
    // SQLITE_CANTOPEN. A refused schema version leaves SQLITE_OK here and so never leads to the
    // read-only fallback.
    const int32 Primary = LastResultCode & 0xff;
    if (Result == EOpenResult::Failed && !bMemory && (Primary == SQLITE_READONLY || Primary == SQLITE_CANTOPEN) &&
        FLedgerDatabaseFile::Identify(Path).bExists)
    {
        // The stored minutes still count: read them, and let the outbox keep what cannot be written.
        // On read-only media SQLite cannot make a WAL file's shared-memory file: nobody can write
        // there either, so the file is read as one that does not change.
        FString ReadOnlyError;
        // The plain read-only open comes first because it still sees what other processes write;
        // the immutable one is the last resort. Their errors go to a separate string, so OutError
        // keeps the reason why writing failed.
        if (TryOpenWith(SQLITE_OPEN_READONLY, ReadOnlyError) == EOpenResult::Opened ||
            TryOpenWith(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, ReadOnlyError) == EOpenResult::Opened)
        {
            CORE_LOG(LogPlayTimeLedger, Warning,
                     TEXT("PlayTimeLedger: %s is read-only (%s); its minutes are read, "
                          "new seconds wait in the outbox"),
                     *Path, *OutError);
            Result = EOpenResult::Opened;
        }
    }
    if (Result == EOpenResult::Opened)
    {
        // Taken after opening, because the open may just have created the file. EnsureSameFile
        // compares against this identity.
        OpenedFile = FLedgerDatabaseFile::Identify(Path);
    }
    return Result;
}

FSqliteLedgerStore::EOpenResult FSqliteLedgerStore::TryOpenWith(int32 Flags, FString& OutError)
{
    // Set on each try, since PrepareSchema decides by it whether it may write.
    bReadOnly = (Flags & SQLITE_OPEN_READONLY) != 0;
    const std::string Name = (Flags & SQLITE_OPEN_URI) ? ImmutableUri(Path) : std::string(Path.ToUtf8().Get());
    // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must never use this
    // store at the same time.
    const int32 OpenResult = sqlite3_open_v2(Name.c_str(), &Database, Flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (OpenResult != SQLITE_OK)
    {
        // The message is read from the connection, so it is taken before Close. SQLite usually
        // hands out a connection even when opening fails, and that one has to be closed as well.
        OutError = TakeError(OpenResult);
        Close();
        return IsUnreadable(OpenResult) ? EOpenResult::Unreadable : EOpenResult::Failed;
    }
    // Installed before the schema work, which may already meet another process's lock.
    sqlite3_busy_handler(Database, &FSqliteLedgerStore::OnBusy, this);
    if (!PrepareSchemaWhileBusy(OutError))
    {
        // TakeError raised this flag if the schema work found the file damaged. It is turned into
        // the result and cleared, so that Open decides about moving the file.
        const bool bUnreadable = bMoveAsideOnOpen;
        bMoveAsideOnOpen = false;
        Close();
        return bUnreadable ? EOpenResult::Unreadable : EOpenResult::Failed;
    }
    return EOpenResult::Opened;
}

// Two processes that set up the same new file can each hold what the other waits for; SQLite then
// answers one of them busy at once instead of waiting. A short pause lets the other finish.
bool FSqliteLedgerStore::PrepareSchemaWhileBusy(FString& OutError)
{
    for (int32 Attempt = 1;; ++Attempt)
    {
        // Reset for each attempt: a failure without an SQLite code, such as a newer schema
        // version, must not look like the busy answer of the attempt before.
        LastResultCode = SQLITE_OK;
        if (PrepareSchema(OutError))
        {
            return true;
        }
        if ((LastResultCode & 0xff) != SQLITE_BUSY || Attempt == MaxSchemaAttempts)
        {
            return false;
        }
        // The pause grows with each attempt: 5 ms, then 10, then 15.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * Attempt));
    }
}

bool FSqliteLedgerStore::PrepareSchema(FString& OutError)
{
    // Reading the version is the first read of the file: a file that is no database fails here. The
    // statement ends before the journal mode changes, which no open statement may see.
    int64 StoredVersion = 0;
    if (!ReadSchemaVersion(StoredVersion, OutError))
    {
        return false;
    }
    // A newer file is refused without calling TakeError, so it is not taken for a damaged one and
    // stays in place.
    if (StoredVersion > SchemaVersion)
    {
        OutError = FString::Printf(TEXT("schema version %lld is newer than this program's %d"),
                                   static_cast<long long>(StoredVersion), SchemaVersion);
        return false;
    }
    if (bReadOnly)
    {
        if (StoredVersion != SchemaVersion)
        {
            OutError = FString::Printf(TEXT("read-only with schema version %lld, not %d"),
                                       static_cast<long long>(StoredVersion), SchemaVersion);
            return false;
        }
        return true;
    }
    // The switch needs the file to itself and a file keeps WAL mode once it has it: only a file not in
    // WAL mode yet is switched, so opening a file that another process is writing does not fail.
    if (!IsInWalMode() && !Execute("PRAGMA journal_mode = WAL", OutError))
    {
        return false;
    }
    // See the header: every commit reaches the disk before the flush counts as written.
    if (!Execute("PRAGMA synchronous = FULL", OutError))
    {
        return false;
    }
    return StoredVersion == SchemaVersion || UpgradeSchema(OutError);
}

bool FSqliteLedgerStore::IsInWalMode()
{
    FSqliteStatement Mode(Database, "PRAGMA journal_mode");
    return Mode.Step() == SQLITE_ROW && Mode.ColumnText(0).Equals(FString(TEXT("wal")), ESearchCase::IgnoreCase);
}

bool FSqliteLedgerStore::ReadSchemaVersion(int64& OutVersion, FString& OutError)
{
    // A new, empty file answers 0, so it takes the same upgrade path as an old one.
    FSqliteStatement Version(Database, "PRAGMA user_version");
    const int32 VersionResult = Version.Step();
    if (VersionResult != SQLITE_ROW)
    {
        OutError = TakeError(VersionResult);
        return false;
    }
    OutVersion = Version.ColumnInt(0);
    return true;
}

bool FSqliteLedgerStore::UpgradeSchema(FString& OutError)
{
    // The write lock comes before the version is read again: another process may have upgraded the
    // file since PrepareSchema looked. The loop then finds nothing left to do and an empty
    // transaction is committed.
    if (!Execute("BEGIN IMMEDIATE", OutError))
    {
        return false;
    }
    int64 Version = 0;
    bool bUpgraded = ReadSchemaVersion(Version, OutError);
    // Runs every missing step in order; a file at version 2 gets 3, then 4, and so on up to
    // SchemaVersion.
    for (int32 Next = int32(Version) + 1; bUpgraded && Next <= SchemaVersion; ++Next)
    {
        bUpgraded = Execute(UpgradeToVersionSql(Next).c_str(), OutError);
    }
    bUpgraded = bUpgraded && Execute("COMMIT", OutError);
    if (!bUpgraded)
    {
        // SQLite's table changes are transactional, so a failing step also undoes the steps before
        // it. The rollback's own result is ignored, because OutError already holds the cause.
        sqlite3_exec(Database, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return bUpgraded;
}

bool FSqliteLedgerStore::Execute(const char* Sql, FString& OutError)
{
    // sqlite3_exec runs all statements of a text, which the upgrade scripts need, and result rows
    // are discarded here.
    const int32 Result = sqlite3_exec(Database, Sql, nullptr, nullptr, nullptr);
    if (Result != SQLITE_OK)
    {
        OutError = TakeError(Result);
        return false;
    }
    return true;
}

// Fills one snapshot. Flush calls this inside its transaction after applying the batch, so the
// figures include what was just written. A missing row (SQLITE_DONE at the first step) is no
// error: the defaults stay, and a user without a settings row gets a snapshot without Settings.
bool FSqliteLedgerStore::ReadUserRows(const FString& UserKey, const FCalendarDay& Day, FLedgerUserSnapshot& OutSnapshot,
                                      FString& OutError)
{
    OutSnapshot = FLedgerUserSnapshot();
    // Set up front, so a day without a row still names the day that was asked for.
    OutSnapshot.Requested.Day = Day;
    FSqliteStatement User(Statements, Database, SelectUserSql.Get());
    User.Bind(1, UserKey);
    int32 Result = User.Step();
    if (Result == SQLITE_ROW)
    {
        FPlayTimeLedgerUserSettings Settings;
        FSqliteSettingColumns::Read(User, 0, Settings);
        if (!ReadWindows(UserKey, Settings.Windows, OutError))
        {
            return false;
        }
        // Assigned only once the windows are read too, so a snapshot never carries settings with
        // half a plan.
        OutSnapshot.Settings = Settings;
    }
    else if (Result != SQLITE_DONE)
    {
        OutError = TakeError(Result);
        return false;
    }

    FSqliteStatement Requested(Statements, Database, SelectDaySql);
    Requested.Bind(1, UserKey);
    Requested.Bind(2, Day.ToString());
    Result = Requested.Step();
    if (Result == SQLITE_ROW)
    {
        OutSnapshot.Requested.PlayedSeconds = FPlayTimeLedgerDay::ClampPlayed(Requested.ColumnDouble(0));
        OutSnapshot.Requested.BonusMinutes = FPlayTimeLedgerDay::ClampBonus(Requested.ColumnInt(1));
    }
    else if (Result != SQLITE_DONE)
    {
        OutError = TakeError(Result);
        return false;
    }

    // Without a title there is no share to look up, and TitlePlayedSeconds keeps its default.
    if (!Title.IsEmpty())
    {
        FSqliteStatement TitleDay(Statements, Database, SelectTitleDaySql);
        TitleDay.Bind(1, UserKey);
        TitleDay.Bind(2, Day.ToString());
        TitleDay.Bind(3, Title);
        Result = TitleDay.Step();
        if (Result == SQLITE_ROW)
        {
            OutSnapshot.TitlePlayedSeconds = FPlayTimeLedgerDay::ClampPlayed(TitleDay.ColumnDouble(0));
        }
        else if (Result != SQLITE_DONE)
        {
            OutError = TakeError(Result);
            return false;
        }
    }
    if (!ReadDays(UserKey, FLedgerUserSnapshot::NumRecentDays, OutSnapshot.Recent, OutError))
    {
        return false;
    }
    if (!OutSnapshot.Recent.IsEmpty())
    {
        // Recent starts with the newest readable day, which may be later or earlier than the
        // requested one.
        OutSnapshot.Latest = OutSnapshot.Recent[0];
    }
    return true;
}

// Reads the days first, then the title shares over the same span. A user without days is a success
// with both lists empty.
bool FSqliteLedgerStore::ReadHistory(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                                     TArray<FPlayTimeLedgerTitleDay>& OutTitles, FString& OutError)
{
    OutDays.Reset();
    OutTitles.Reset();
    if (!EnsureSameFile(OutError) || !ReadDays(UserKey, NumDays, OutDays, OutError))
    {
        return false;
    }
    if (OutDays.IsEmpty())
    {
        return true;
    }
    FSqliteStatement Titles(Statements, Database, SelectTitleDaysSql);
    Titles.Bind(1, UserKey);
    // The list runs from newest to oldest, so its last entry is the lower bound: with the 9th, 8th
    // and 5th in the list, shares from the 5th on are read.
    Titles.Bind(2, OutDays.Last().Day.ToString());
    int32 Result = SQLITE_ROW;
    while ((Result = Titles.Step()) == SQLITE_ROW)
    {
        FPlayTimeLedgerTitleDay Share{FCalendarDay(), Titles.ColumnText(1),
                                      FPlayTimeLedgerDay::ClampPlayed(Titles.ColumnDouble(2))};
        if (FCalendarDay::Parse(*Titles.ColumnText(0), Share.Day))
        {
            OutTitles.Add(Share);
        }
    }
    if (Result != SQLITE_DONE)
    {
        OutError = TakeError(Result);
        // A failure part way hands out nothing rather than an incomplete history.
        OutDays.Reset();
        OutTitles.Reset();
        return false;
    }
    return true;
}

// Can return fewer than NumDays entries even when more are stored, because a skipped row still
// uses up the limit. To SQLite a negative limit means no limit.
bool FSqliteLedgerStore::ReadDays(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                                  FString& OutError)
{
    OutDays.Reset();
    FSqliteStatement Days(Statements, Database, SelectDaysSql);
    Days.Bind(1, UserKey);
    Days.Bind(2, static_cast<int64>(NumDays));
    int32 Result = SQLITE_ROW;
    while ((Result = Days.Step()) == SQLITE_ROW)
    {
        FPlayTimeLedgerDay Day;
        if (ReadDayRow(Days, Day))
        {
            OutDays.Add(Day);
        }
    }
    if (Result != SQLITE_DONE)
    {
        OutError = TakeError(Result);
        OutDays.Reset();
        return false;
    }
    return true;
}

bool FSqliteLedgerStore::EnsureSameFile(FString& OutError)
{
    if (!Database && !Open(OutError))
    {
        return false;
    }
    // Compared by the file's identity and not its path alone, since another file can stand under
    // the same name.
    if (FLedgerDatabaseFile::IsMemory(Path) || FLedgerDatabaseFile::Identify(Path) == OpenedFile)
    {
        return true;
    }
    // SQLite would go on writing into a file nobody can find again.
    CORE_LOG(
        LogPlayTimeLedger, Warning,
        TEXT("PlayTimeLedger: %s was deleted or replaced while in use; a new file starts with this session's changes"),
        *Path);
    Close();
    if (!Open(OutError))
    {
        return false;
    }
    // SessionWritten holds what this store has committed so far. Nothing committed means nothing
    // to carry over into the new file.
    if (SessionWritten.IsEmpty())
    {
        return true;
    }
    // The replay is one transaction: the increments add up, so a half-applied replay must not stay
    // behind.
    if (!Execute("BEGIN IMMEDIATE", OutError))
    {
        return false;
    }
    if (ApplyIncrements(SessionWritten, OutError) && ApplySettings(SessionWritten, OutError) &&
        Execute("COMMIT", OutError))
    {
        return true;
    }
    sqlite3_exec(Database, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// Applies the batch and answers the reads, one snapshot per read in the same order. On failure the
// transaction is rolled back and OutSnapshots is empty, so the caller may send the same batch
// again without counting it twice.
bool FSqliteLedgerStore::Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
                               TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError)
{
    OutSnapshots.Reset();
    if (!EnsureSameFile(OutError))
    {
        return false;
    }
    // IMMEDIATE takes the write lock up front, so a second process waits (busy timeout) instead of
    // failing half way; a flush that only reads takes no write lock, so it also works read-only.
    if (!Execute(Batch.IsEmpty() ? "BEGIN" : "BEGIN IMMEDIATE", OutError))
    {
        return false;
    }
    // Runs before the reads, so the snapshots show the batch. An empty batch writes nothing here,
    // which is what allows the plain BEGIN.
    bool bDone = ApplyIncrements(Batch, OutError) && ApplySettings(Batch, OutError);
    // Room for all at once: growing moved every snapshot again and again.
    OutSnapshots.Reserve(Reads.Num());
    for (int32 Index = 0; bDone && Index < Reads.Num(); ++Index)
    {
        bDone = ReadUserRows(*Reads[Index].UserKey, Reads[Index].Day, OutSnapshots[OutSnapshots.Emplace()], OutError);
    }
    if (bDone && Execute("COMMIT", OutError))
    {
        // Merged only after the commit: a rolled-back batch must not turn up in a later replay by
        // EnsureSameFile.
        SessionWritten.Merge(Batch);
        return true;
    }
    // Some errors make SQLite roll back by itself; this call then fails without effect, so its
    // result is not looked at.
    sqlite3_exec(Database, "ROLLBACK", nullptr, nullptr, nullptr);
    OutSnapshots.Reset();
    return false;
}

bool FSqliteLedgerStore::ApplyIncrements(const FLedgerBatch& Batch, FString& OutError)
{
    // One statement for every row, and the day's text bound again only when the day changes: a batch
    // is mostly one day.
    FSqliteStatement Add(Statements, Database, AddToDaySql);
    // No real day equals 0, 0, 0, so the first increment binds its day.
    FCalendarDay BoundDay{0, 0, 0};
    for (const FLedgerIncrement& Increment : Batch.Increments)
    {
        // A statement must be reset before it is bound again. SQLite keeps bound values across a
        // reset, which is why the day may stay.
        Add.Reset();
        Add.Bind(1, *Increment.UserKey);
        if (Increment.Amount.Day != BoundDay)
        {
            BoundDay = Increment.Amount.Day;
            Add.Bind(2, BoundDay.ToString());
        }
        Add.Bind(3, Increment.Amount.PlayedSeconds);
        Add.Bind(4, static_cast<int64>(Increment.Amount.BonusMinutes));
        int32 Result = Add.Step();
        // The title's share is written only after the day's row succeeded. An increment with bonus
        // minutes alone has no seconds to assign to a title and adds no row.
        if (Result == SQLITE_DONE && Increment.Title && !Increment.Title->IsEmpty() &&
            Increment.Amount.PlayedSeconds != 0.0)
        {
            FSqliteStatement AddTitle(Statements, Database, AddToTitleDaySql);
            AddTitle.Bind(1, *Increment.UserKey);
            AddTitle.Bind(2, Increment.Amount.Day.ToString());
            AddTitle.Bind(3, *Increment.Title);
            AddTitle.Bind(4, Increment.Amount.PlayedSeconds);
            Result = AddTitle.Step();
        }
        // Checks both writes: Result holds the title's outcome if there was one, else the day's.
        if (Result != SQLITE_DONE)
        {
            OutError = TakeError(Result);
            return false;
        }
    }
    return true;
}

bool FSqliteLedgerStore::ApplySettings(const FLedgerBatch& Batch, FString& OutError)
{
    // Changes are applied in order, so the last one for a user wins.
    for (const FLedgerSettingsChange& Change : Batch.Settings)
    {
        FSqliteStatement Set(Statements, Database, SetUserSql.Get());
        Set.Bind(1, *Change.UserKey);
        FSqliteSettingColumns::Bind(Set, 2, Change.Settings, ESqliteEmptyText::Null);
        const int32 Result = Set.Step();
        if (Result != SQLITE_DONE)
        {
            OutError = TakeError(Result);
            return false;
        }
        // The windows are in a table of their own and are replaced along with the settings row,
        // inside the caller's transaction.
        if (!WriteWindows(*Change.UserKey, Change.Settings.Windows, OutError))
        {
            return false;
        }
    }
    return true;
}

// A row whose day or hours do not read (the file was edited by hand) is skipped.
bool FSqliteLedgerStore::ReadWindows(const FString& UserKey, FPlayTimeLedgerWindowPlan& OutWindows, FString& OutError)
{
    FSqliteStatement Select(Statements, Database, SelectWindowsSql);
    Select.Bind(1, UserKey);
    int32 Result = SQLITE_ROW;
    // Rows are added to the caller's plan, which is not cleared here. The "All" row arrives first,
    // because day <> 'All' is 0 for it and 1 for the weekdays.
    while ((Result = Select.Step()) == SQLITE_ROW)
    {
        FLedgerWindowRows::Read(Select.ColumnText(0), Select.ColumnText(1), OutWindows);
    }
    if (Result != SQLITE_DONE)
    {
        OutError = TakeError(Result);
        return false;
    }
    return true;
}

bool FSqliteLedgerStore::WriteWindows(const FString& UserKey, const FPlayTimeLedgerWindowPlan& Windows,
                                      FString& OutError)
{
    // Replaces the whole plan: old rows go first, so a day missing from the new plan does not
    // linger, and an empty plan leaves no rows. Needs the caller's transaction, or a failed insert
    // would lose the old plan.
    FSqliteStatement Delete(Statements, Database, DeleteWindowsSql);
    Delete.Bind(1, UserKey);
    int32 Result = Delete.Step();
    FLedgerWindowRows::ForEach(Windows, [&](const FString& Day, const FString& Hours) {
        // Result is shared with the delete and the earlier inserts: after the first failure the
        // remaining calls do nothing, and that failure's code is the one reported.
        if (Result != SQLITE_DONE)
        {
            return;
        }
        FSqliteStatement Insert(Statements, Database, AddWindowsSql);
        Insert.Bind(1, UserKey);
        Insert.Bind(2, Day);
        Insert.Bind(3, Hours);
        Result = Insert.Step();
    });
    if (Result != SQLITE_DONE)
    {
        OutError = TakeError(Result);
        return false;
    }
    return true;
}

// Besides returning the message, it records the code for the open logic and flags a damaged file
// for the next Open. Call it right after the failing call, as sqlite3_errmsg describes the
// connection's most recent one.
FString FSqliteLedgerStore::TakeError(int32 ResultCode)
{
    LastResultCode = ResultCode;
    if (IsUnreadable(ResultCode))
    {
        bMoveAsideOnOpen = true;
    }
    // Without a connection only the general text for the code is available.
    const char* Message = Database ? sqlite3_errmsg(Database) : sqlite3_errstr(ResultCode);
    return FString::FromUtf8(Message);
}

bool FSqliteLedgerStore::IsUnreadable(int32 ResultCode)
{
    // Compares the primary code, so extended variants count too: 267 (SQLITE_CORRUPT_VTAB) & 0xff
    // is 11, SQLITE_CORRUPT. Busy, full or read-only results do not count, since the file's
    // content may be intact.
    const int32 Primary = ResultCode & 0xff;
    return Primary == SQLITE_NOTADB || Primary == SQLITE_CORRUPT;
}
