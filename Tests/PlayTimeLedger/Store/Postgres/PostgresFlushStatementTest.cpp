/*
 * Checks the flush that adds played seconds and bonus minutes to a user's day and stores the
 * user's settings. Each flush carries a session and a sequence number, by which the server side
 * tells a repeat from new time. The fixture installs the schema on one connection, which then
 * serves both the flushes and the reads that verify them. Days add up from flush to flush, while
 * settings are replaced.
 */
#include "PostgresTestDatabase.h"

#include "Store/Postgres/PostgresFlushStatement.h"
#include "Store/Postgres/PostgresSchema.h"

namespace
{
class PostgresFlushStatementTest : public FPostgresDatabaseTest
{
protected:
    void SetUp() override
    {
        FPostgresDatabaseTest::SetUp();
        // A skip in the base SetUp returns from that function only, so this one has to stop by
        // itself before it opens a connection.
        if (IsSkipped())
        {
            return;
        }
        OpenDatabase(Connection);
        FString Error;
        ASSERT_TRUE(FPostgresSchema::Install(Connection, Error)) << ToStd(Error);
    }

    // For flushes that must not fail: an error fails the test, and AlreadyApplied has to leave
    // Error empty as well. A test that expects a refusal calls Execute itself. The day is fixed to
    // the one that Day reads.
    EPostgresFlushResult Flush(const char* Session, int64 Sequence, const char* User, double Seconds, int32 Bonus = 0)
    {
        FPostgresFlushStatement Statement(Session, Sequence);
        Statement.AddDay(User, "2026-12-31", Seconds, Bonus);
        FString Error;
        const EPostgresFlushResult Result = Statement.Execute(Connection, Error);
        EXPECT_TRUE(Error.IsEmpty()) << ToStd(Error);
        return Result;
    }

    // "played bonus" of the user's day, or "none".
    std::string Day(const char* User)
    {
        const FPostgresResult Row = Connection.Execute(
            "SELECT played_seconds::text || ' ' || bonus_minutes FROM ledger_days WHERE user_key = $1 AND day = $2",
            {User, "2026-12-31"});
        EXPECT_TRUE(Row.IsOk()) << ToStd(Row.GetError());
        return Row.NumRows() == 1 ? Row.GetText(0, 0) : "none";
    }

    FPostgresConnection Connection;
};

TEST_F(PostgresFlushStatementTest, EachSequenceOfASessionAddsOnceAndSessionsAddUp)
{
    EXPECT_EQ(Flush("session-a", 1, "Local:Ann", 30.0, 15), EPostgresFlushResult::Applied);
    EXPECT_EQ(Day("Local:Ann"), "30 15");
    // The answer to 1 was lost and it comes again; then an old one arrives late.
    EXPECT_EQ(Flush("session-a", 1, "Local:Ann", 30.0, 15), EPostgresFlushResult::AlreadyApplied);
    // 30 + 12.5 = 42.5 seconds and 15 - 5 = 10 minutes: a negative bonus takes minutes away.
    EXPECT_EQ(Flush("session-a", 2, "Local:Ann", 12.5, -5), EPostgresFlushResult::Applied);
    EXPECT_EQ(Flush("session-a", 1, "Local:Ann", 30.0, 15), EPostgresFlushResult::AlreadyApplied);
    EXPECT_EQ(Day("Local:Ann"), "42.5 10");
    // Another process counts its own sequence from 1.
    EXPECT_EQ(Flush("session-b", 1, "Local:Ann", 7.5), EPostgresFlushResult::Applied);
    // 42.5 + 7.5 = 50. Had the sequence been kept without its session, this 1 would have passed
    // for a repeat and the day would still read 42.5.
    EXPECT_EQ(Day("Local:Ann"), "50 10");
}

TEST_F(PostgresFlushStatementTest, ABatchWritesEveryUserAndDayInOneGoOrNone)
{
    FPostgresFlushStatement Batch("session-a", 1);
    Batch.AddDay("Local:Ann", "2026-12-30", 60.0, 0);
    Batch.AddDay("Local:Ann", "2026-12-31", 5.0, 0);
    // Single quotes, double quotes and SQL in one key: it must reach the table unchanged, however
    // the batch carries its rows.
    Batch.AddDay("Local:O'Brien \"x\"); DROP TABLE ledger_days; --", "2026-12-31", 9.0, 2);
    FString Error;
    ASSERT_EQ(Batch.Execute(Connection, Error), EPostgresFlushResult::Applied) << ToStd(Error);
    // 5 and not 65, because the 60 seconds of the day before belong to a row of their own.
    EXPECT_EQ(Day("Local:Ann"), "5 0");
    EXPECT_EQ(Day("Local:O'Brien \"x\"); DROP TABLE ledger_days; --"), "9 2");

    // A batch the server refuses (one row breaks a check) leaves neither its days nor its sequence.
    FPostgresFlushStatement Refused("session-a", 2);
    Refused.AddDay("Local:Ann", "2026-12-31", 5.0, 0);
    Refused.AddDay("Local:Bob", "2026-12-31", 5.0, 0);
    // Added only now, while no row for Bob exists; PostgreSQL checks existing rows when a
    // constraint is added and would refuse it otherwise.
    ASSERT_TRUE(Connection.Execute("ALTER TABLE ledger_days ADD CHECK (user_key <> 'Local:Bob')").IsOk());
    EXPECT_EQ(Refused.Execute(Connection, Error), EPostgresFlushResult::Failed);
    EXPECT_NE(ToStd(Error).find("check constraint"), std::string::npos) << ToStd(Error);
    EXPECT_EQ(Day("Local:Ann"), "5 0");
    // Sequence 2 is still free after the refusal, so it applies, and 5 + 1 = 6 shows that Ann's
    // refused 5 seconds were not kept.
    EXPECT_EQ(Flush("session-a", 2, "Local:Ann", 1.0), EPostgresFlushResult::Applied);
    EXPECT_EQ(Day("Local:Ann"), "6 0");
}
TEST_F(PostgresFlushStatementTest, RowsOfOneUserAndDayAreSummedAndTheLastSettingsWin)
{
    // An empty Budget means that the user has no budget, which is stored as NULL and read below as
    // 'none'.
    const auto Settings = [](TOptional<int32> Budget, bool bLimited) {
        FPlayTimeLedgerUserSettings Result;
        Result.BudgetMinutes = Budget;
        Result.bLimited = bLimited;
        return Result;
    };
    FPostgresFlushStatement Batch("session-a", 1);
    // Both rows meet in one table row: 10 + 2.5 = 12.5 seconds and 5 - 1 = 4 minutes.
    Batch.AddDay("Local:Ann", "2026-12-31", 10.0, 5);
    Batch.AddDay("Local:Ann", "2026-12-31", 2.5, -1);
    Batch.AddSettings("Local:Ann", Settings(60, true));
    // The order of the calls decides: this one replaces the 60 and true given just before.
    Batch.AddSettings("Local:Ann", Settings(90, false));
    Batch.AddSettings("Local:Bob", Settings({}, true));
    FString Error;
    ASSERT_EQ(Batch.Execute(Connection, Error), EPostgresFlushResult::Applied) << ToStd(Error);
    EXPECT_EQ(Day("Local:Ann"), "12.5 4");

    // Without coalesce a NULL budget would turn the whole joined text into NULL. The ORDER BY
    // fixes which user is row 0.
    const FPostgresResult Users =
        Connection.Execute("SELECT user_key || ' ' || coalesce(budget_minutes::text, 'none') || ' ' || limited::text"
                           " FROM ledger_users ORDER BY user_key");
    ASSERT_TRUE(Users.IsOk()) << ToStd(Users.GetError());
    ASSERT_EQ(Users.NumRows(), 2);
    EXPECT_STREQ(Users.GetText(0, 0), "Local:Ann 90 false");
    EXPECT_STREQ(Users.GetText(1, 0), "Local:Bob none true");

    // Settings replace: a later flush with no budget clears it.
    FPostgresFlushStatement Cleared("session-a", 2);
    // A batch may hold settings and no day at all; it still uses up a sequence number.
    Cleared.AddSettings("Local:Ann", Settings({}, true));
    ASSERT_EQ(Cleared.Execute(Connection, Error), EPostgresFlushResult::Applied) << ToStd(Error);
    const FPostgresResult Ann = Connection.Execute(
        "SELECT coalesce(budget_minutes::text, 'none') || ' ' || limited::text FROM ledger_users WHERE user_key = $1",
        {"Local:Ann"});
    EXPECT_STREQ(Ann.GetText(0, 0), "none true");
}
} // namespace
