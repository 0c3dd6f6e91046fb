#include "PostgresTestDatabase.h"

namespace
{
class PostgresConnectionTest : public FPostgresDatabaseTest
{};

TEST_F(PostgresConnectionTest, ParametersStayDataHoweverTheyRead)
{
    FPostgresConnection Connection;
    OpenDatabase(Connection);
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
        EXPECT_FALSE(Connection.Open(FPostgresConnectionString(ToFString(DatabaseString(Case.Extra))))) << Case.Name;
        EXPECT_FALSE(Connection.IsOpen());
        const std::string Error = ToStd(Connection.GetError());
        EXPECT_NE(Error.find(Case.Expected), std::string::npos) << Case.Name << ": " << Error;
        EXPECT_EQ(Error.find("not-the-password"), std::string::npos) << Error;
        EXPECT_FALSE(Connection.Execute("SELECT 1").IsOk());
    }
}

// with-postgres hands the password over in a passfile only; PGPASSWORD must serve as well.
TEST_F(PostgresConnectionTest, ThePasswordMayComeFromThePassfileOrPgPassword)
{
    FPostgresConnection FromPassfile;
    OpenDatabase(FromPassfile);

    const std::string Password = ServerPassword();
    ASSERT_FALSE(Password.empty());
    FPostgresConnection FromEnvironment;
    setenv("PGPASSWORD", Password.c_str(), 1);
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
    RunAsAdmin(std::string("SELECT pg_terminate_backend(") + Pid.GetText(0, 0) + ")");
    const FPostgresResult Lost = Connection.Execute("SELECT 1");
    EXPECT_FALSE(Lost.IsOk());
    EXPECT_FALSE(Lost.GetError().IsEmpty());
    EXPECT_FALSE(Connection.IsOpen());
    OpenDatabase(Connection);
    EXPECT_TRUE(Connection.Execute("SELECT 1").IsOk());
}
} // namespace
