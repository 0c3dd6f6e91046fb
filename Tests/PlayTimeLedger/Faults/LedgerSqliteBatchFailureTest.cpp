// A batch that SQLite refuses part-way, after another user's row of the same batch was written (a
// trigger that aborts one user's row; a file that may not grow by a page, as on a full disk): the
// whole batch rolls back, one Warning, each later flush tries it again, and once the file takes it
// every second is there exactly once.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "Store/LedgerStore.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace
{
double Stored(const FPlayTimeLedgerSettings& Settings, const TCHAR* Key)
{
    const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(Settings);
    FString Error;
    FLedgerUserSnapshot Snapshot;
    EXPECT_TRUE(Store->ReadUser(FString(Key), {2026, 12, 31}, Snapshot, Error)) << Error.ToUtf8().Get();
    return Snapshot.Requested.PlayedSeconds;
}

void Execute(const std::string& Path, const char* Sql)
{
    sqlite3* Database = nullptr;
    ASSERT_EQ(sqlite3_open(Path.c_str(), &Database), SQLITE_OK);
    char* Error = nullptr;
    EXPECT_EQ(sqlite3_exec(Database, Sql, nullptr, nullptr, &Error), SQLITE_OK) << (Error ? Error : "");
    sqlite3_free(Error);
    sqlite3_close(Database);
}

// Every connection SQLite opens in this process on a file named ledger.db may not grow it by a page
// (max_page_count, clamped to the file's size): a write that needs no new page goes through, one that
// does fails as on a full disk.
class FScopedNoGrowth
{
public:
    FScopedNoGrowth() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Limit)); }
    ~FScopedNoGrowth() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Limit)); }
    FScopedNoGrowth(const FScopedNoGrowth&) = delete;
    FScopedNoGrowth& operator=(const FScopedNoGrowth&) = delete;

private:
    static int Limit(sqlite3* Database, const char**, const sqlite3_api_routines*)
    {
        const char* Name = sqlite3_db_filename(Database, "main");
        if (Name && std::string_view(Name).ends_with("/ledger.db"))
        {
            sqlite3_exec(Database, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
        }
        return SQLITE_OK;
    }
};

class FLedgerSqliteBatchFailureTest : public FPlayTimeLedgerTest
{
protected:
    void Sync()
    {
        TArray<FPlayTimeLedgerDay> Days;
        EXPECT_TRUE(Ledger->ReadHistory(*Ann, 1, Days));
    }

    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    FUniqueNetIdRef Bob = MakeLedgerId(TEXT("Bob"));
    FUniqueNetIdRef Cat = MakeLedgerId(TEXT("Cat"));
};

TEST_F(FLedgerSqliteBatchFailureTest, ABatchFailingPartWayRollsBackWholeAndIsWrittenOnceWhenItCan)
{
    Settings.IdleTimeoutSeconds = 0.0;
    Settings.OutboxPath = Folder.FileText("outbox.db");
    StartLedger();
    FPlayTimeLedgerUser& AnnRecord = Register(Ann);
    FPlayTimeLedgerUser& BobRecord = Register(Bob);
    Play(60, nullptr, 2.0);
    Sync();
    const double AnnBefore = Stored(Settings, TEXT("Local:Ann"));
    const double BobBefore = Stored(Settings, TEXT("Local:Bob"));
    ASSERT_NEAR(AnnBefore, 60.0, 2.0);

    FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
    Execute(Folder.File("ledger.db"),
            "CREATE TRIGGER refuse_bob BEFORE UPDATE ON ledger_days WHEN NEW.user_key = 'Local:Bob'"
            " BEGIN SELECT RAISE(ABORT, 'Bob refused'); END;");
    for (int32 Flush = 0; Flush < 3; ++Flush)
    {
        Play(30, nullptr, 2.0);
        Sync();
        EXPECT_EQ(Stored(Settings, TEXT("Local:Ann")), AnnBefore) << "Ann's row of the refused batch rolled back";
        EXPECT_EQ(Stored(Settings, TEXT("Local:Bob")), BobBefore);
    }
    EXPECT_EQ(AnnRecord.GetPlayedSecondsToday(), BobRecord.GetPlayedSecondsToday());

    Execute(Folder.File("ledger.db"), "DROP TRIGGER refuse_bob;");
    Play(30, nullptr, 2.0);
    Sync();
    EXPECT_EQ(Stored(Settings, TEXT("Local:Ann")), AnnRecord.GetPlayedSecondsToday());
    EXPECT_EQ(Stored(Settings, TEXT("Local:Bob")), BobRecord.GetPlayedSecondsToday());
    const double AnnPlayed = AnnRecord.GetPlayedSecondsToday();
    const double BobPlayed = BobRecord.GetPlayedSecondsToday();
    Service().UnregisterUser(*Ann);
    Service().UnregisterUser(*Bob);
    StopLedger();
    EXPECT_EQ(Stored(Settings, TEXT("Local:Ann")), AnnPlayed);
    EXPECT_EQ(Stored(Settings, TEXT("Local:Bob")), BobPlayed);
    int32 Warnings = 0;
    for (const FLogLine& Line : Capture.Lines())
    {
        Warnings += Line.Verbosity == ELogVerbosity::Warning ? 1 : 0;
    }
    EXPECT_EQ(Warnings, 1);
}

TEST_F(FLedgerSqliteBatchFailureTest, ABatchThatNeedsAPageTheFileMayNotGrowByRollsBackWholeAndIsWrittenOnce)
{
    Settings.IdleTimeoutSeconds = 0.0;
    Settings.OutboxPath = Folder.FileText("outbox.db");
    {
        // Ann's row of today in place; a filler table whose pages become free space when it goes.
        const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(Settings);
        FLedgerBatch Batch;
        const FString Key(TEXT("Local:Ann"));
        Batch.Increments.Add(FLedgerIncrement{&Key, nullptr, FPlayTimeLedgerDay{{2026, 12, 31}, 60.0, 0}});
        FString Error;
        ASSERT_TRUE(Store->Apply(Batch, Error)) << Error.ToUtf8().Get();
        Store->Close();
        Execute(Folder.File("ledger.db"),
                "CREATE TABLE filler (data BLOB); INSERT INTO filler VALUES (zeroblob(40000));");
    }
    // Bob's key is longer than an index entry holds in its page: his new row needs pages of its own.
    // Cat's row, after his in the batch, fits: SQLite has rolled the transaction back by then.
    const std::string LongName = "Bob" + std::string(3000, 'b');
    const FUniqueNetIdRef LongBob = MakeLedgerId(*FString::FromUtf8(LongName.c_str()));
    const FString LongBobKey = FString::FromUtf8(("Local:" + LongName).c_str());
    const FScopedNoGrowth NoGrowth;
    FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
    StartLedger();
    FPlayTimeLedgerUser& AnnRecord = Register(Ann);
    FPlayTimeLedgerUser& BobRecord = Register(LongBob);
    FPlayTimeLedgerUser& CatRecord = Register(Cat);
    for (int32 Flush = 0; Flush < 3; ++Flush)
    {
        Play(30, nullptr, 2.0);
        Sync();
        EXPECT_EQ(Stored(Settings, TEXT("Local:Ann")), 60.0) << "Ann's row of the refused batch rolled back";
        EXPECT_EQ(Stored(Settings, *LongBobKey), 0.0);
        EXPECT_EQ(Stored(Settings, TEXT("Local:Cat")), 0.0);
    }
    ASSERT_EQ(AnnRecord.GetPlayedSecondsToday(), 60.0 + BobRecord.GetPlayedSecondsToday());

    // Room inside the file: the next flush writes the batch, and the last one what came since.
    Execute(Folder.File("ledger.db"), "DROP TABLE filler;");
    Play(30, nullptr, 2.0);
    Sync();
    EXPECT_EQ(Stored(Settings, TEXT("Local:Ann")), AnnRecord.GetPlayedSecondsToday());
    EXPECT_EQ(Stored(Settings, *LongBobKey), BobRecord.GetPlayedSecondsToday());
    EXPECT_EQ(Stored(Settings, TEXT("Local:Cat")), CatRecord.GetPlayedSecondsToday());
    const double AnnPlayed = AnnRecord.GetPlayedSecondsToday();
    const double BobPlayed = BobRecord.GetPlayedSecondsToday();
    const double CatPlayed = CatRecord.GetPlayedSecondsToday();
    Service().UnregisterUser(*Ann);
    Service().UnregisterUser(*LongBob);
    Service().UnregisterUser(*Cat);
    StopLedger();
    EXPECT_EQ(Stored(Settings, TEXT("Local:Ann")), AnnPlayed);
    EXPECT_EQ(Stored(Settings, *LongBobKey), BobPlayed);
    EXPECT_EQ(Stored(Settings, TEXT("Local:Cat")), CatPlayed);
    int32 Warnings = 0;
    for (const FLogLine& Line : Capture.Lines())
    {
        Warnings += Line.Verbosity == ELogVerbosity::Warning ? 1 : 0;
    }
    EXPECT_EQ(Warnings, 1);
}
} // namespace
