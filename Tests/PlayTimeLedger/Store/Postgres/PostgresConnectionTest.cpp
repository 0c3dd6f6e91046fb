/*
 * Runs a PostgreSQL connection against a real server through refused logins, a lost session,
 * single statements and whole transactions. The fixture's helpers build the connection strings,
 * and each test opens its own connection from them. Where a commit matters, the rows are counted
 * through Database, a session of its own that sees only what was committed. The last test puts a
 * proxy between client and server to count how often the client takes its turn.
 */
#include "PostgresAnswerDroppingProxy.h"
#include "PostgresTestDatabase.h"

namespace
{
class PostgresConnectionTest : public FPostgresDatabaseTest
{};

TEST_F(PostgresConnectionTest, ParametersStayDataHoweverTheyRead)
{
    FPostgresConnection Connection;
    OpenDatabase(Connection);
    // Spliced into the SQL text, the quote and the parenthesis would end the INSERT early and the
    // DROP would run; sent as $1, the text must come back unchanged.
    const char* const Hostile = "x'); DROP TABLE t; --";
    ASSERT_TRUE(Connection.Execute("CREATE TABLE t (k text)").IsOk());
    ASSERT_TRUE(Connection.Execute("INSERT INTO t VALUES ($1)", {Hostile}).IsOk());
    const FPostgresResult Result = Connection.Execute("SELECT k FROM t");
    ASSERT_EQ(Result.NumRows(), 1);
    EXPECT_STREQ(Result.GetText(0, 0), Hostile);
}

TEST_F(PostgresConnectionTest, RefusalsCarryTheServersMessageAndNoPassword)
{
    const struct
    {
        const char* Name;
        std::string Extra;
        const char* Expected;
    } Cases[] = {
        {"wrong password", "password=not-the-password", "password authentication failed"},
        {"missing database", "dbname=ptl_no_such_database", "does not exist"},
        {"unreachable host", "host=/nonexistent-folder", "No such file or directory"},
    };
    for (const auto& Case : Cases)
    {
        FPostgresConnection Connection;
        // Each case changes one setting of a string that otherwise works, so the refusal can come
        // from that setting alone.
        EXPECT_FALSE(Connection.Open(FPostgresConnectionString(ToFString(DatabaseString(Case.Extra))))) << Case.Name;
        EXPECT_FALSE(Connection.IsOpen());
        const std::string Error = ToStd(Connection.GetError());
        EXPECT_NE(Error.find(Case.Expected), std::string::npos) << Case.Name << ": " << Error;
        // Only the first case has this text in its string, so that is where the check can catch a
        // leak.
        EXPECT_EQ(Error.find("not-the-password"), std::string::npos) << Error;
        // A statement on a connection that never opened must come back as a failed result.
        EXPECT_FALSE(Connection.Execute("SELECT 1").IsOk());
    }
}

// with-postgres hands the password over in a passfile only; PGPASSWORD must serve as well.
TEST_F(PostgresConnectionTest, ThePasswordMayComeFromThePassfileOrPgPassword)
{
    FPostgresConnection FromPassfile;
    OpenDatabase(FromPassfile);

    const std::string Password = ServerPassword();
    // With an empty password the environment half of the test would prove nothing.
    ASSERT_FALSE(Password.empty());
    FPostgresConnection FromEnvironment;
    // libpq reads the variable while it connects, so it must be set before the open; it is removed
    // right after, or later tests in this process would inherit it.
    setenv("PGPASSWORD", Password.c_str(), 1);
    // A passfile that does not exist leaves PGPASSWORD as the only source of the password.
    OpenDatabase(FromEnvironment, "passfile=/nonexistent");
    unsetenv("PGPASSWORD");
    EXPECT_TRUE(FromEnvironment.Execute("SELECT 1").IsOk());
}

TEST_F(PostgresConnectionTest, ALostServerLeavesTheConnectionClosedAndItOpensAgain)
{
    FPostgresConnection Connection;
    OpenDatabase(Connection);
    const FPostgresResult Pid = Connection.Execute("SELECT pg_backend_pid()::text");
    ASSERT_TRUE(Pid.IsOk());
    // The backend is ended from another session while this client is idle, so the client has not
    // yet noticed anything.
    RunAsAdmin(std::string("SELECT pg_terminate_backend(") + Pid.GetText(0, 0) + ")");
    // The loss shows only when the connection is next used: this statement fails, and its failure
    // is what turns IsOpen false.
    const FPostgresResult Lost = Connection.Execute("SELECT 1");
    EXPECT_FALSE(Lost.IsOk());
    EXPECT_FALSE(Lost.GetError().IsEmpty());
    EXPECT_FALSE(Connection.IsOpen());
    // The same object is opened again, so nothing left from the lost session may get in the way.
    OpenDatabase(Connection);
    EXPECT_TRUE(Connection.Execute("SELECT 1").IsOk());
}
TEST_F(PostgresConnectionTest, ATransactionCommitsEveryStatementAndAnswersEachInOrder)
{
    FPostgresConnection Connection;
    OpenDatabase(Connection);
    ASSERT_TRUE(Connection.Execute("CREATE TABLE t (k text PRIMARY KEY, n integer NOT NULL)").IsOk());
    const char* const Hostile = "x'); DROP TABLE t; --";
    // The count runs inside the transaction and so sees both inserts before they are committed.
    const FPostgresTransactionResult Done = Connection.ExecuteTransaction({
        {"INSERT INTO t VALUES ($1, $2::integer) RETURNING n", {"a", "1"}},
        {"INSERT INTO t VALUES ($1, $2::integer) RETURNING k", {Hostile, "2"}},
        {"SELECT count(*) FROM t", {}},
    });
    ASSERT_TRUE(Done.IsOk()) << ToStd(Done.GetError());
    EXPECT_TRUE(Done.GetError().IsEmpty());
    EXPECT_EQ(Done.GetFailedStatement(), INDEX_NONE);
    ASSERT_EQ(Done.NumResults(), 3);
    // Results are numbered by the caller's statements, and BEGIN and COMMIT take no index: 0 holds
    // n = 1, 1 holds the hostile key, 2 holds the count of 2.
    EXPECT_EQ(Done.GetResult(0).GetInt64(0, 0), 1);
    EXPECT_STREQ(Done.GetResult(1).GetText(0, 0), Hostile);
    EXPECT_EQ(Done.GetResult(2).GetInt64(0, 0), 2);
    // Seen from another connection: committed.
    EXPECT_EQ(Database->Query("SELECT string_agg(k || n, ',' ORDER BY n) FROM t"), std::string("a1,") + Hostile + "2");
    EXPECT_TRUE(Connection.ExecuteTransaction({}).IsOk());
}

TEST_F(PostgresConnectionTest, AFailureAnywhereInATransactionCommitsNothingAndTheConnectionGoesOn)
{
    const struct
    {
        const char* Name;
        const char* Opening;
        const char* FirstKey;
        const char* SecondKey;
        const char* Number;
        // Zero-based index in the caller's list: the opening is 0 and the inserts are 1 and 2.
        // INDEX_NONE stands for a failure outside the list, so it does not mean success by itself.
        int32 FailedStatement;
        const char* Expected;
    } Cases[] = {
        {"the first insert", "SELECT 1", "a", "b", "not a number", 1, "invalid input syntax"},
        {"the second insert", "SELECT 1", "a", "a", "1", 2, "duplicate key"},
        // The key is checked only at the COMMIT, which is no statement of the caller's.
        {"the commit", "SET CONSTRAINTS ka DEFERRED", "c", "c", "2", INDEX_NONE, "duplicate key"},
    };
    for (const auto& Case : Cases)
    {
        FPostgresConnection Connection;
        OpenDatabase(Connection);
        // The case before leaves its table with the row 'after' in the same database, which would
        // spoil the counts of 0 and 1 below.
        ASSERT_TRUE(Connection.Execute("DROP TABLE IF EXISTS t").IsOk());
        // The constraint is checked at each statement unless the transaction defers it. So the
        // keys a, a fail at the second insert, while c, c after SET CONSTRAINTS fail at the
        // COMMIT.
        ASSERT_TRUE(Connection
                        .Execute("CREATE TABLE t (k text, n integer,"
                                 " CONSTRAINT ka UNIQUE (k) DEFERRABLE INITIALLY IMMEDIATE)")
                        .IsOk());
        const FPostgresTransactionResult Done = Connection.ExecuteTransaction({
            {Case.Opening, {}},
            {"INSERT INTO t VALUES ($1, $2::integer)", {Case.FirstKey, Case.Number}},
            {"INSERT INTO t VALUES ($1, 3)", {Case.SecondKey}},
        });
        EXPECT_FALSE(Done.IsOk()) << Case.Name;
        // The opening statement did succeed, yet its result is withheld too: a caller gets all the
        // answers or none.
        EXPECT_EQ(Done.NumResults(), 0) << Case.Name;
        EXPECT_EQ(Done.GetFailedStatement(), Case.FailedStatement) << Case.Name;
        EXPECT_NE(ToStd(Done.GetError()).find(Case.Expected), std::string::npos)
            << Case.Name << ": " << ToStd(Done.GetError());
        // In the last two cases the first insert was accepted before the failure, so a count of 1
        // here would mean that part of the transaction was kept.
        EXPECT_EQ(Database->Query("SELECT count(*) FROM t"), "0") << Case.Name;
        // The failed transaction was rolled back: the next statement commits on its own.
        EXPECT_TRUE(Connection.IsOpen()) << Case.Name;
        EXPECT_TRUE(Connection.Execute("INSERT INTO t VALUES ('after', 0)").IsOk()) << Case.Name;
        EXPECT_EQ(Database->Query("SELECT count(*) FROM t"), "1") << Case.Name;
    }
}
// BEGIN, the statements and COMMIT go out together: one wait for the server however many there are.
TEST_F(PostgresConnectionTest, ATransactionTakesOneRoundTripAndAFailedOneARollbackMore)
{
    // With 0 the proxy drops no answer and only counts.
    FPostgresAnswerDroppingProxy Proxy(ServerSocketFolder(), 0);
    FPostgresConnection Connection;
    // Given a folder as host, libpq connects to the Unix socket in it, here the proxy's.
    OpenDatabase(Connection, "host=" + Proxy.GetFolder());
    ASSERT_TRUE(Connection.Execute("CREATE TABLE t (n integer)").IsOk());
    const struct
    {
        const char* Name;
        const char* Last;
        bool bCommits;
        int Turns;
    } Cases[] = {
        {"committed", "SELECT count(*) FROM t", true, 1},
        {"failed", "SELECT 1 / 0", false, 2},
    };
    for (const auto& Case : Cases)
    {
        // Opening the connection and creating the table took turns already, so only the difference
        // counts.
        const int Before = Proxy.GetClientTurns();
        const FPostgresTransactionResult Done = Connection.ExecuteTransaction({
            {"INSERT INTO t VALUES ($1::integer)", {"1"}},
            {"INSERT INTO t VALUES ($1::integer)", {"2"}},
            {"INSERT INTO t VALUES ($1::integer)", {"3"}},
            {Case.Last, {}},
        });
        EXPECT_EQ(Done.IsOk(), Case.bCommits) << Case.Name << ": " << ToStd(Done.GetError());
        EXPECT_EQ(Proxy.GetClientTurns() - Before, Case.Turns) << Case.Name;
    }
    // The yardstick for the cases above: one plain statement costs the same single turn as a
    // committed transaction of four.
    const int Before = Proxy.GetClientTurns();
    EXPECT_TRUE(Connection.Execute("SELECT 1").IsOk());
    EXPECT_EQ(Proxy.GetClientTurns() - Before, 1) << "one statement";
}
} // namespace
