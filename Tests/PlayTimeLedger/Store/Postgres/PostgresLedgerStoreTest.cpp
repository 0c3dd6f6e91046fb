/*
 * Drives the PostgreSQL ledger store directly, without a ledger around it, on a clock that the
 * tests move by hand. Batches go in through Apply, and what became of them is read back by plain
 * SQL or through the store's own reads. A proxy in front of the server loses answers or counts
 * connections, which brings out repeated writes and the delay between attempts. StoreNow is shared
 * by these tests and only moves forward, so none may count on its starting value.
 */
#include "PostgresAnswerDroppingProxy.h"
#include "PostgresTestDatabase.h"

#include "Store/Postgres/PostgresLedgerStore.h"

#include <atomic>

namespace
{
std::atomic<double> StoreNow{1000.0};

// Given to each store as its clock, so a backoff passes as soon as a test adds to StoreNow, with
// no sleeping.
double ReadStoreNow()
{
    return StoreNow.load();
}

// Batches point at their keys, which must outlive the write.
const FString AnnKey(TEXT("Local:Ann"));

// Every batch is for Ann on 2026-12-31, so the seconds of several batches must add up in one row.
FLedgerBatch MakeBatch(double PlayedSeconds, int32 BonusMinutes = 0)
{
    FLedgerBatch Batch;
    FLedgerIncrement Increment{&AnnKey, nullptr, {}};
    Increment.Amount.Day = FCalendarDay{2026, 12, 31};
    Increment.Amount.PlayedSeconds = PlayedSeconds;
    Increment.Amount.BonusMinutes = BonusMinutes;
    Batch.AddIncrement(Increment);
    return Batch;
}

class PostgresLedgerStoreTest : public FPostgresDatabaseTest
{
protected:
    // Asks the database and not the store, so nothing the store remembers can hide what was really
    // written.
    std::string Played(const char* UserKey) const
    {
        return Database->Query("SELECT played_seconds::text FROM ledger_days WHERE user_key = $1", {UserKey});
    }
};

TEST_F(PostgresLedgerStoreTest, ARetryAfterALostAnswerIsNotCountedTwiceAndTheNextBatchCounts)
{
    FPostgresAnswerDroppingProxy Proxy(ServerSocketFolder(), 1);
    FPostgresLedgerStore Store(ToFString(DatabaseString("host=" + Proxy.GetFolder())), &ReadStoreNow);
    FString Error;
    const FLedgerBatch First = MakeBatch(30.0, 5);
    // A false from Apply leaves the outcome open: here the server has committed the 30 seconds and
    // only the answer is missing.
    EXPECT_FALSE(Store.Apply(First, Error));
    EXPECT_FALSE(Error.IsEmpty());
    ASSERT_EQ(Proxy.GetAnswersDropped(), 1);
    EXPECT_EQ(Played("Local:Ann"), "30") << "the server did commit the flush whose answer was lost";

    Proxy.SetDropEvery(0);
    // Far more than the delay after one failure; without it the store would still be waiting and
    // would refuse the retry.
    StoreNow = StoreNow + 60.0;
    // The same batch is handed over again. It must report success, so that the caller can let go
    // of it, and the total must stay at 30.
    EXPECT_TRUE(Store.Apply(First, Error)) << ToStd(Error);
    EXPECT_EQ(Played("Local:Ann"), "30");
    // A new batch must not pass for another repeat: 30 + 12 = 42.
    EXPECT_TRUE(Store.Apply(MakeBatch(12.0), Error)) << ToStd(Error);
    EXPECT_EQ(Played("Local:Ann"), "42");
}

TEST_F(PostgresLedgerStoreTest, AfterAFailureNoAttemptIsMadeUntilTheBackoffHasPassedAndItDoubles)
{
    FPostgresAnswerDroppingProxy Proxy(ServerSocketFolder(), 0);
    FPostgresLedgerStore Store(ToFString(DatabaseString("host=" + Proxy.GetFolder())), &ReadStoreNow);
    FString Error;
    ASSERT_TRUE(Store.Open(Error)) << ToStd(Error);
    const int ConnectionsAtStart = Proxy.GetConnections();

    // Every attempt fails from here on: the database is gone.
    Store.Close();
    // FORCE ends any session still connected to the database, which would otherwise block the
    // drop.
    RunAsAdmin("DROP DATABASE " + DatabaseName + " WITH (FORCE)");
    // The first attempt is made at once, and its failure starts a delay of 0.5 s: at 0.49 the
    // store still waits, and 0.01 later it tries. The next delays are 1 s (0.99 + 0.01) and 2 s
    // (1.99 + 0.01).
    const struct
    {
        double Advance;
        bool bAttempt;
    } Steps[] = {{0.0, true},   {0.0, false}, {0.49, false}, {0.01, true},
                 {0.99, false}, {0.01, true}, {1.99, false}, {0.01, true}};
    int Attempts = 0;
    for (const auto& Step : Steps)
    {
        StoreNow = StoreNow + Step.Advance;
        Error.Empty();
        EXPECT_FALSE(Store.Open(Error));
        Attempts += Step.bAttempt ? 1 : 0;
        // An attempt reaches the proxy even though the server then refuses the database, so it
        // counts; a call during the delay must not connect at all.
        EXPECT_EQ(Proxy.GetConnections() - ConnectionsAtStart, Attempts) << "after " << Step.Advance;
        EXPECT_NE(ToStd(Error).find(Step.bAttempt ? "does not exist" : "waiting"), std::string::npos) << ToStd(Error);
    }
    RunAsAdmin("CREATE DATABASE " + DatabaseName);
}

TEST_F(PostgresLedgerStoreTest, ReadsAnswerWhatAnyProcessWroteAndTheDescriptionHidesThePassword)
{
    const std::string Password = ServerPassword();
    // The password is put into the string on purpose, so that Describe has something to hide.
    FPostgresLedgerStore Writer(ToFString(DatabaseString("password=" + Password)), &ReadStoreNow);
    FPostgresLedgerStore Reader(ToFString(DatabaseString()), &ReadStoreNow);
    EXPECT_EQ(ToStd(Writer.Describe()).find(Password), std::string::npos) << ToStd(Writer.Describe());
    EXPECT_NE(ToStd(Writer.Describe()).find("password=********"), std::string::npos);
    // Each store counts its own flushes; with a shared session the first flush of one could pass
    // for a repeat of the other's.
    EXPECT_STRNE(Writer.GetSessionId().Get(), Reader.GetSessionId().Get());

    FString Error;
    FLedgerBatch Batch = MakeBatch(600.0, 15);
    FLedgerIncrement Earlier{&AnnKey, nullptr, {}};
    Earlier.Amount.Day = FCalendarDay{2026, 12, 29};
    Earlier.Amount.PlayedSeconds = 60.0;
    Batch.AddIncrement(Earlier);
    FPlayTimeLedgerUserSettings Settings;
    Settings.BudgetMinutes = 45;
    Settings.bLimited = false;
    Batch.SetSettings({&AnnKey, Settings});
    ASSERT_TRUE(Writer.Apply(Batch, Error)) << ToStd(Error);
    ASSERT_TRUE(Reader.Apply(MakeBatch(30.0), Error)) << ToStd(Error);

    FLedgerUserSnapshot Snapshot;
    ASSERT_TRUE(Reader.ReadUser(TEXT("Local:Ann"), FCalendarDay{2026, 12, 31}, Snapshot, Error)) << ToStd(Error);
    ASSERT_TRUE(Snapshot.Settings.IsSet());
    EXPECT_EQ(Snapshot.Settings.GetValue(), Settings);
    // 600 from Writer and 30 from Reader itself; the bonus of 15 came from Writer alone.
    EXPECT_EQ(Snapshot.Requested.PlayedSeconds, 630.0);
    EXPECT_EQ(Snapshot.Requested.BonusMinutes, 15);
    ASSERT_TRUE(Snapshot.Latest.IsSet());
    EXPECT_EQ(Snapshot.Latest->Day, (FCalendarDay{2026, 12, 31}));

    TArray<FPlayTimeLedgerDay> Days;
    TArray<FPlayTimeLedgerTitleDay> Titles;
    // Days come newest first, and one without a row is left out: the 31st is followed by the 29th
    // with its 60 seconds.
    ASSERT_TRUE(Writer.ReadHistory(TEXT("Local:Ann"), 7, Days, Titles, Error)) << ToStd(Error);
    ASSERT_EQ(Days.Num(), 2);
    EXPECT_EQ(Days[0].Day, (FCalendarDay{2026, 12, 31}));
    EXPECT_EQ(Days[1].PlayedSeconds, 60.0);
}

// After a user's first read only the rows changed since come over the wire; the answer still holds
// every recent day, from which the week's and the month's minutes are made.
TEST_F(PostgresLedgerStoreTest, ALaterReadFetchesOnlyWhatChangedYetAnswersEveryRecentDay)
{
    FPostgresLedgerStore Store(ToFString(DatabaseString()), &ReadStoreNow);
    FString Error;
    FLedgerBatch Earlier;
    for (const FPlayTimeLedgerDay& Day :
         {FPlayTimeLedgerDay{{2026, 12, 29}, 60.0, 0}, FPlayTimeLedgerDay{{2026, 12, 30}, 120.0, 0}})
    {
        Earlier.AddIncrement(FLedgerIncrement{&AnnKey, nullptr, Day});
    }
    ASSERT_TRUE(Store.Apply(Earlier, Error)) << ToStd(Error);
    // Changed long before any read, so a later read does not fetch them again.
    Database->Query("UPDATE ledger_days SET changed_at = now() - interval '1 hour'");
    FLedgerUserSnapshot Snapshot;
    // The first read of this user, which has to bring both days although they changed an hour ago.
    ASSERT_TRUE(Store.ReadUser(AnnKey, FCalendarDay{2026, 12, 31}, Snapshot, Error)) << ToStd(Error);
    ASSERT_EQ(Snapshot.Recent.Num(), 2);

    ASSERT_TRUE(Store.Apply(MakeBatch(30.0), Error)) << ToStd(Error);
    ASSERT_TRUE(Store.ReadUser(AnnKey, FCalendarDay{2026, 12, 31}, Snapshot, Error)) << ToStd(Error);
    // The snapshot already held two days, so 3 also shows that a read replaces its contents and
    // does not append to them.
    ASSERT_EQ(Snapshot.Recent.Num(), 3);
    EXPECT_EQ(Snapshot.Recent[0], (FPlayTimeLedgerDay{{2026, 12, 31}, 30.0, 0}));
    // The two older days have not changed since the first read, so they must come from what the
    // store kept of it.
    EXPECT_EQ(Snapshot.Recent[1], (FPlayTimeLedgerDay{{2026, 12, 30}, 120.0, 0}));
    EXPECT_EQ(Snapshot.Recent[2], (FPlayTimeLedgerDay{{2026, 12, 29}, 60.0, 0}));
}
} // namespace
