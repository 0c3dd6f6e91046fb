// A batch that SQLite refuses part-way (here a trigger that aborts one user's row, after another
// user's row of the same batch was written): the whole batch rolls back, one Warning, each later
// flush tries it again, and once the file takes it every second is there exactly once.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "Store/LedgerStore.h"

#include <sqlite3.h>

namespace
{
double Stored(const FPlayTimeLedgerSettings& Settings, const TCHAR* Key)
{
    const TSharedRef<ILedgerStore> Store = FPlayTimeLedger::MakeStore(Settings);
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
} // namespace
