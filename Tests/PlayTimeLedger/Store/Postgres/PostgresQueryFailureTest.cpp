// The ledger on PostgreSQL when statements fail on a connection that works: another session holds
// the ledger's tables locked past the ledger's lock timeout. One Warning, every flush tries again,
// the game keeps its minutes from memory, and once the lock goes every second is written once.
#include "PostgresTestDatabase.h"

#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedgerUser.h"
#include "Store/Postgres/PostgresBackoff.h"
#include "Store/Postgres/PostgresLedgerStore.h"

#include <atomic>

namespace
{
// The store's clock in seconds, moved only by the test, so that retry delays pass without waiting.
// Being atomic, it can be read from another thread while the test changes it.
std::atomic<double> StoreNow{1000.0};

double ReadStoreNow()
{
    return StoreNow.load();
}

class PostgresQueryFailureTest : public FPlayTimeLedgerTest
{
protected:
    void SetUp() override
    {
        PTL_SKIP_WITHOUT_POSTGRES();
        FPlayTimeLedgerTest::SetUp();
        Database = std::make_unique<FPostgresTestDatabase>();
        Settings.Store = EPlayTimeLedgerStore::Postgres;
        Settings.OutboxPath = Folder.FileText("outbox.db");
    }

    void TearDown() override
    {
        // Database is null when SetUp skipped. The base SetUp did not run then either, so the base
        // TearDown is left out too.
        if (Database)
        {
            // The base goes first, while the database still exists, since resetting Database drops
            // it.
            FPlayTimeLedgerTest::TearDown();
            Database.reset();
        }
    }

    double SyncPlayedToday()
    {
        TArray<FPlayTimeLedgerDay> Days;
        EXPECT_TRUE(Ledger->ReadHistory(*Ann, 1, Days));
        return Days.IsEmpty() ? 0.0 : Days[0].PlayedSeconds;
    }

    double ServerPlayed() const
    {
        // A separate connection sees only what was committed. The coalesce turns the NULL sum of
        // an empty table into 0, as std::stod throws on empty text. It has no 100 ms lock timeout,
        // so call it only after Locker has let go.
        return std::stod(Database->Query("SELECT coalesce(sum(played_seconds), 0)::text FROM ledger_days"));
    }

    std::unique_ptr<FPostgresTestDatabase> Database;
    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
};

TEST_F(PostgresQueryFailureTest, TablesLockedPastTheTimeoutWarnOnceAndNothingIsLostOnceTheLockGoes)
{
    Service().Initialize();
    // Short, so that a flush that waits on the lock fails soon rather than after the default 8 s.
    Ledger = std::make_unique<FPlayTimeLedger>(
        Service(), Settings,
        MakeShared<FPostgresLedgerStore>(ToFString(Database->ConnectionString("options='-c lock_timeout=100ms'")),
                                         &ReadStoreNow));
    Service().OnRequestCreateUser.BindRaw(Ledger.get(), &FPlayTimeLedger::CreateUserRecord);
    FPlayTimeLedgerUser& Record = Register(Ann);
    Play(60.0, &*Ann);
    ASSERT_EQ(SyncPlayedToday(), Record.GetPlayedSecondsToday());
    const double BeforeLock = ServerPlayed();
    ASSERT_EQ(BeforeLock, Record.GetPlayedSecondsToday());

    // Started after the first clean sync, so that only warnings from the locked period onwards are
    // counted.
    FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
    {
        FPostgresConnection Locker;
        Database->Open(Locker);
        ASSERT_TRUE(Locker.Execute("BEGIN").IsOk());
        // ACCESS EXCLUSIVE conflicts with every other lock mode, so even a plain SELECT on these
        // tables waits and fails after 100 ms.
        ASSERT_TRUE(Locker.Execute("LOCK TABLE ledger_days, ledger_users IN ACCESS EXCLUSIVE MODE").IsOk());
        for (int32 Flush = 0; Flush < 3; ++Flush)
        {
            Play(30.0, &*Ann);
            // Moving on by the longest delay ends any backoff wait, so each of the three rounds
            // tries the server again instead of sitting out the delay.
            StoreNow = StoreNow + FPostgresBackoff::MaxDelaySeconds;
            EXPECT_EQ(SyncPlayedToday(), Record.GetPlayedSecondsToday()) << "what the server lacks is kept in memory";
        }
        ASSERT_TRUE(Locker.Execute("ROLLBACK").IsOk());
    }
    EXPECT_EQ(ServerPlayed(), BeforeLock) << "nothing was written under the lock";
    int32 NumWarnings = 0;
    for (const FLogLine& Line : Capture.Lines())
    {
        NumWarnings += Line.Verbosity == ELogVerbosity::Warning ? 1 : 0;
    }
    EXPECT_EQ(NumWarnings, 1);

    StoreNow = StoreNow + FPostgresBackoff::MaxDelaySeconds;
    Play(30.0, &*Ann);
    EXPECT_EQ(SyncPlayedToday(), Record.GetPlayedSecondsToday());
    EXPECT_EQ(ServerPlayed(), Record.GetPlayedSecondsToday());
    // Copied before UnregisterUser, because Record is only a reference and may not outlive the
    // registration.
    const double Played = Record.GetPlayedSecondsToday();
    Service().UnregisterUser(*Ann);
    StopLedger();
    EXPECT_EQ(ServerPlayed(), Played) << "each second once";
}
} // namespace
