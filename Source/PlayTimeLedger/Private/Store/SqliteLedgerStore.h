// FSqliteLedgerStore: the ledger's store in one SQLite file (or ":memory:"). One row per user (the
// settings LedgerSettingFields describes), one per user and day (played seconds, bonus minutes) and one per
// user and weekday with play windows of their own; a day is its text key "2026-12-31", so days sort
// as text. The schema version lives in PRAGMA user_version; the file runs
// in WAL mode with a busy timeout, so several game processes can share it and their increments add up.
//
// Durability: WAL with PRAGMA synchronous = FULL, so a commit is on the disk before a flush counts as
// written and a power cut loses nothing written (NORMAL would keep the file sound too, but could roll
// back the last commits, giving played minutes back). It costs one sync per flush, whatever the number
// of users, and flushes are seconds apart. Statements are prepared once per connection.
//
// A file that is not a database, or that SQLite finds corrupt, is moved aside with a Warning naming
// the new name and SQLite's message, and a new file is started. A read-only file is opened read-only:
// flushes that only read work, writes fail (the writer's outbox keeps them). A file deleted or
// replaced while open is noticed at the next call. Writer thread only.
#pragma once

#include "Store/LedgerDatabaseFile.h"
#include "Store/LedgerSettingFields.h"
#include "Store/LedgerStore.h"
#include "Store/SqliteStatement.h"

class FSqliteLedgerStore : public ILedgerStore
{
public:
    // 5, or the newest a described setting's column needs.
    static constexpr int32 SchemaVersion = std::max(5, LedgerSettingsSchemaVersion());
    static constexpr int32 BusyTimeoutMilliseconds = 2000;
    // Tries of the schema's set-up that SQLite answers busy without waiting, about a second in all.
    static constexpr int32 MaxSchemaAttempts = 20;

    // Relative paths are taken from the working directory.
    explicit FSqliteLedgerStore(const FString& InPath);
    ~FSqliteLedgerStore() override;

    bool Open(FString& OutError) override;
    bool IsOpen() const override { return Database != nullptr; }
    void Close() override;
    bool Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
               TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError) override;
    bool ReadHistory(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                     TArray<FPlayTimeLedgerTitleDay>& OutTitles, FString& OutError) override;
    FString Describe() const override;
    // A wait for another process's lock gives up once it is set.
    void SetAbortFlag(const std::atomic<bool>* Flag) override { AbortFlag = Flag; }
    void SetTitle(const FString& InTitle) override { Title = InTitle; }

private:
    static int OnBusy(void* Self, int Attempts);

    enum class EOpenResult
    {
        Opened,
        Unreadable, // not a database or corrupt: to be moved aside
        Failed,
    };

    EOpenResult TryOpen(FString& OutError);
    EOpenResult TryOpenWith(int32 Flags, FString& OutError);
    // Open, and still the file that was opened: one that was deleted or replaced is opened anew and
    // given what this session wrote, with one Warning.
    bool EnsureSameFile(FString& OutError);
    bool ReadUserRows(const FString& UserKey, const FCalendarDay& Day, FLedgerUserSnapshot& OutSnapshot,
                      FString& OutError);
    bool ReadDays(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays, FString& OutError);
    bool PrepareSchemaWhileBusy(FString& OutError);
    bool PrepareSchema(FString& OutError);
    bool IsInWalMode();
    bool ReadSchemaVersion(int64& OutVersion, FString& OutError);
    // Creates or upgrades the tables inside one transaction that reads the version again, so two
    // processes that open the same old file upgrade it once between them.
    bool UpgradeSchema(FString& OutError);
    bool ReadWindows(const FString& UserKey, FPlayTimeLedgerWindowPlan& OutWindows, FString& OutError);
    bool WriteWindows(const FString& UserKey, const FPlayTimeLedgerWindowPlan& Windows, FString& OutError);
    bool Execute(const char* Sql, FString& OutError);
    bool ApplyIncrements(const FLedgerBatch& Batch, FString& OutError);
    bool ApplySettings(const FLedgerBatch& Batch, FString& OutError);
    // The connection's last error, and a note to set the file aside at the next Open when it says
    // the file is unreadable.
    FString TakeError(int32 ResultCode);
    static bool IsUnreadable(int32 ResultCode);

    const FString Path;
    FString Title;
    sqlite3* Database = nullptr;
    // Of Database; cleared as it closes.
    FSqliteStatementCache Statements;
    bool bMoveAsideOnOpen = false;
    bool bReadOnly = false;
    const std::atomic<bool>* AbortFlag = nullptr;
    FLedgerFileIdentity OpenedFile;
    // Everything this session wrote, merged per user, day and title: what a replaced file is given.
    FLedgerBatch SessionWritten;
    // The result code of the last error taken.
    int32 LastResultCode = 0;
};
