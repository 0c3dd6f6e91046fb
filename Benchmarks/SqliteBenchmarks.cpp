// The SQLite store's rows: a flush of 1, 16 or 256 users' increments into a real file, beside a C loop
// that writes the same rows with a statement prepared once, in one transaction, on a file with the
// same journal (WAL) and synchronous setting (FULL). Real time, the sync to disk included.
#include "BenchmarkRow.h"
#include "PlayTimeLedger.h"
#include "Store/LedgerStore.h"
#include "Store/LedgerStoreSeam.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// One fixed day means that each pass writes the same rows: the first pass inserts them and later
// passes update them.
const FCalendarDay Today{2026, 12, 31};

// A folder of its own, removed with everything in it.
struct FScratchFolder
{
    FScratchFolder()
    {
        // mkdtemp writes the generated name over the six X characters, so it needs a writable
        // array and not a literal. On failure Path stays empty, which both benchmarks test and the
        // destructor takes as nothing to remove.
        char Template[] = "/tmp/ptl-sqlite-bench-XXXXXX";
        Path = mkdtemp(Template) ? Template : "";
    }
    ~FScratchFolder()
    {
        if (!Path.empty())
        {
            std::filesystem::remove_all(Path);
        }
    }
    std::string Path;
};

// Both sides take their keys from here, so they write equally long text. Users = 16 gives
// Local:Player-0 to Local:Player-15, with no duplicates, hence one row per user.
std::vector<std::string> UserKeys(int32 Users)
{
    std::vector<std::string> Keys;
    for (int32 Index = 0; Index < Users; ++Index)
    {
        Keys.push_back("Local:Player-" + std::to_string(Index));
    }
    return Keys;
}

void OursWrite(benchmark::State& State, int32 Users)
{
    // Declared before the store, so it is destroyed after it: the folder goes only once this
    // function has let go of the store.
    const FScratchFolder Folder;
    FPlayTimeLedgerSettings Settings;
    Settings.Database = FString::FromUtf8((Folder.Path + "/ledger.db").c_str());
    const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(Settings);
    FString Error;
    // The empty path is tested first; otherwise the store would be asked to open /ledger.db in the
    // root folder.
    if (Folder.Path.empty() || !Store->Open(Error))
    {
        State.SkipWithError("cannot open the store");
        return;
    }
    std::vector<FString> Keys;
    for (const std::string& Key : UserKeys(Users))
    {
        Keys.push_back(FString::FromUtf8(Key.c_str()));
    }
    FLedgerBatch Batch;
    for (const FString& Key : Keys)
    {
        // The increment keeps the address of the key, so Keys is filled completely in the loop
        // before. Adding to the vector after this point could move its strings and leave the batch
        // with dangling pointers.
        Batch.AddIncrement(FLedgerIncrement{&Key, nullptr, FPlayTimeLedgerDay{Today, 10.0, 0}});
    }
    for (auto _ : State)
    {
        if (!Store->Apply(Batch, Error))
        {
            // SkipWithError only marks the run as failed, so the return is needed to leave the
            // loop.
            State.SkipWithError(Error.ToUtf8().Get());
            return;
        }
    }
}

// What a programmer would write straight against SQLite.
void BaselineWrite(benchmark::State& State, int32 Users)
{
    const FScratchFolder Folder;
    sqlite3* Database = nullptr;
    const std::string Path = Folder.Path + "/baseline.db";
    if (Folder.Path.empty() || sqlite3_open(Path.c_str(), &Database) != SQLITE_OK ||
        sqlite3_exec(Database,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                     " CREATE TABLE ledger_days (user_key TEXT NOT NULL, day TEXT NOT NULL,"
                     " played_seconds REAL NOT NULL DEFAULT 0, bonus_minutes INTEGER NOT NULL DEFAULT 0,"
                     " PRIMARY KEY (user_key, day));",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
    {
        State.SkipWithError("cannot set up the baseline's file");
        // SQLite may hand out a handle even when opening fails, so it is closed here too; closing
        // a null handle does nothing.
        sqlite3_close(Database);
        return;
    }
    sqlite3_stmt* Add = nullptr;
    // The conflict target is the table's primary key, so a second write for a user and day adds to
    // the row. After three passes a row holds 30.0 played seconds.
    sqlite3_prepare_v2(Database,
                       "INSERT INTO ledger_days (user_key, day, played_seconds, bonus_minutes) VALUES (?1, ?2, ?3, ?4)"
                       " ON CONFLICT (user_key, day) DO UPDATE SET played_seconds = played_seconds + ?3,"
                       " bonus_minutes = bonus_minutes + ?4",
                       -1, &Add, nullptr);
    const std::vector<std::string> Keys = UserKeys(Users);
    const std::string Day = Today.ToString().ToUtf8().Get();
    // Failures gather in this flag and are reported after the clean-up, so the loop has no early
    // exit that could skip the finalize and close.
    bool bFailed = Add == nullptr;
    for (auto _ : State)
    {
        // IMMEDIATE takes the write lock at the start, not at the first insert. All rows of a pass
        // share one commit and so one sync, instead of one per row.
        bFailed |= sqlite3_exec(Database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK;
        for (const std::string& Key : Keys)
        {
            // SQLITE_STATIC tells SQLite not to copy the text. That holds because Keys and Day
            // stay unchanged until the statement is finalized.
            sqlite3_bind_text(Add, 1, Key.c_str(), static_cast<int>(Key.size()), SQLITE_STATIC);
            sqlite3_bind_text(Add, 2, Day.c_str(), static_cast<int>(Day.size()), SQLITE_STATIC);
            sqlite3_bind_double(Add, 3, 10.0);
            sqlite3_bind_int64(Add, 4, 0);
            bFailed |= sqlite3_step(Add) != SQLITE_DONE;
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(Add);
        }
        bFailed |= sqlite3_exec(Database, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK;
    }
    // The statement goes first, since sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(Add);
    sqlite3_close(Database);
    if (bFailed)
    {
        State.SkipWithError("a baseline write failed");
    }
}
} // namespace

void RegisterSqliteRows()
{
    for (const int32 Users : {1, 16, 256})
    {
        // Users is captured by value, so each row keeps its own count after the loop has moved on.
        AddRow(
            "SQLite rows written, " + std::to_string(Users) + (Users == 1 ? " user" : " users") +
                " per flush, vs a C loop",
            1.25, Users, [Users](benchmark::State& State) { OursWrite(State, Users); },
            [Users](benchmark::State& State) { BaselineWrite(State, Users); }, ERowClock::Real);
    }
}
