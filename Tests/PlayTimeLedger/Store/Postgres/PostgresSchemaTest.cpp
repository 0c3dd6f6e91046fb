/*
 * Runs FPostgresSchema::Install on real databases in different starting states and reads back with
 * plain SQL what it left behind. The fixture gives each test its own database, so a test can
 * create, alter or break the tables freely. Most tests set up a state by hand, often by rewriting
 * the version in ledger_schema, then call Install and check its result, the version row and the
 * rows that had to survive. Install has to work on an empty database, on an older schema and again
 * on a current one, and to fail with a readable error otherwise.
 */
#include "PostgresTestDatabase.h"

#include "Store/Postgres/PostgresSchema.h"

#include <thread>
#include <vector>

namespace
{
class PostgresSchemaTest : public FPostgresDatabaseTest
{};

TEST_F(PostgresSchemaTest, ManyProcessesInstallingAtOnceAllSucceedAndMakeOneVersionRow)
{
    constexpr int NumInstallers = 8;
    std::vector<std::thread> Installers;
    // Sized before any thread starts, so each thread writes only its own element and no lock is
    // needed. The vector must not grow while they run.
    std::vector<std::string> Errors(NumInstallers);
    for (int Index = 0; Index < NumInstallers; ++Index)
    {
        // Index is captured by value because the loop goes on changing it. Errors can be captured
        // by reference because every thread is joined before it goes away.
        Installers.emplace_back([this, Index, &Errors] {
            // One connection per thread: a libpq connection must not be used by two threads at
            // once, and separate sessions are what makes the installs race.
            FPostgresConnection Connection;
            if (!Connection.Open(FPostgresConnectionString(ToFString(DatabaseString()))))
            {
                Errors[Index] = ToStd(Connection.GetError());
                return;
            }
            FString Error;
            if (!FPostgresSchema::Install(Connection, Error))
            {
                Errors[Index] = ToStd(Error);
            }
        });
    }
    for (std::thread& Installer : Installers)
    {
        Installer.join();
    }
    for (const std::string& Error : Errors)
    {
        EXPECT_EQ(Error, "");
    }
    FPostgresConnection Connection;
    OpenDatabase(Connection);
    const FPostgresResult Versions = Connection.Execute("SELECT count(*), max(version) FROM ledger_schema");
    ASSERT_TRUE(Versions.IsOk());
    // A count of 1 shows that the eight installers did not each add a row, which max(version)
    // alone would not reveal.
    EXPECT_EQ(Versions.GetInt64(0, 0), 1);
    EXPECT_EQ(Versions.GetInt64(0, 1), FPostgresSchema::Version);
}

TEST_F(PostgresSchemaTest, SessionsWhoseLastFlushIsOlderThanTheirLifetimeArePruned)
{
    FPostgresConnection Connection;
    OpenDatabase(Connection);
    FString Error;
    ASSERT_TRUE(FPostgresSchema::Install(Connection, Error)) << ToStd(Error);
    // Both rows sit one minute either side of the limit: 'gone' is a minute past its lifetime,
    // 'kept' a minute short of it. The minute also gives the next Install time to run before
    // 'kept' expires as well.
    ASSERT_TRUE(Connection
                    .Execute("INSERT INTO ledger_flushes (session_id, sequence, recorded_at) VALUES"
                             " ('gone', 7, now() - $1::interval - interval '1 minute'),"
                             " ('kept', 3, now() - $1::interval + interval '1 minute')",
                             {FPostgresSchema::SessionRowLifetime})
                    .IsOk());
    // The first Install made the table; this second one, on a schema already current, has to do
    // the pruning.
    ASSERT_TRUE(FPostgresSchema::Install(Connection, Error)) << ToStd(Error);
    const FPostgresResult Sessions = Connection.Execute("SELECT string_agg(session_id, ',') FROM ledger_flushes");
    EXPECT_STREQ(Sessions.GetText(0, 0), "kept");
}

TEST_F(PostgresSchemaTest, VersionOneIsBroughtUpToThisVersionWithItsRowsKept)
{
    FPostgresConnection Connection;
    OpenDatabase(Connection);
    for (const char* Statement :
         {"CREATE TABLE ledger_schema (version integer NOT NULL)", "INSERT INTO ledger_schema VALUES (1)",
          "CREATE TABLE ledger_users (user_key text PRIMARY KEY, budget_minutes integer, limited boolean NOT NULL)",
          "INSERT INTO ledger_users VALUES ('Local:Ann', 45, true)"})
    {
        ASSERT_TRUE(Connection.Execute(Statement).IsOk()) << Statement;
    }
    FString Error;
    ASSERT_TRUE(FPostgresSchema::Install(Connection, Error)) << ToStd(Error);
    const FPostgresResult Versions = Connection.Execute("SELECT count(*), max(version) FROM ledger_schema");
    EXPECT_EQ(Versions.GetInt64(0, 0), 1);
    EXPECT_EQ(Versions.GetInt64(0, 1), FPostgresSchema::Version);
    // In SQL, joining text with NULL gives NULL, so the column the upgrade adds needs the
    // coalesce. Ann's 45 minutes and an unset weekly_minutes read as "45 none".
    const FPostgresResult Ann = Connection.Execute(
        "SELECT budget_minutes::text || ' ' || coalesce(weekly_minutes::text, 'none') FROM ledger_users");
    ASSERT_TRUE(Ann.IsOk()) << ToStd(Ann.GetError());
    EXPECT_STREQ(Ann.GetText(0, 0), "45 none");
    EXPECT_TRUE(Connection.Execute("SELECT day, hours FROM ledger_user_windows").IsOk());
    // Installing again changes nothing.
    ASSERT_TRUE(FPostgresSchema::Install(Connection, Error)) << ToStd(Error);
}

TEST_F(PostgresSchemaTest, VersionFourKeepsItsLanguageAndGainsOneOffDaysGraceAndTitles)
{
    FPostgresConnection Connection;
    OpenDatabase(Connection);
    FString Error;
    ASSERT_TRUE(FPostgresSchema::Install(Connection, Error)) << ToStd(Error);
    // Version 4 is made backwards: install the current schema, drop what later versions added,
    // then set the number back. When a new version adds a table or column, drop it here too,
    // unless its upgrade step copes with finding it already there.
    for (const char* Statement :
         {"DROP TABLE ledger_title_days", "ALTER TABLE ledger_users DROP COLUMN dates",
          "ALTER TABLE ledger_users DROP COLUMN grace_day", "UPDATE ledger_schema SET version = 4",
          "INSERT INTO ledger_users (user_key, budget_minutes, limited, time_zone, language)"
          " VALUES ('Local:Ann', 45, true, 'Europe/Berlin', 'de')"})
    {
        ASSERT_TRUE(Connection.Execute(Statement).IsOk()) << Statement;
    }
    ASSERT_TRUE(FPostgresSchema::Install(Connection, Error)) << ToStd(Error);
    const FPostgresResult Versions = Connection.Execute("SELECT max(version) FROM ledger_schema");
    EXPECT_EQ(Versions.GetInt64(0, 0), FPostgresSchema::Version);
    const FPostgresResult Ann = Connection.Execute(
        "SELECT budget_minutes::text || ' ' || time_zone || ' ' || language || ' ' || coalesce(dates, 'none') || ' ' ||"
        " coalesce(grace_day, 'none') FROM ledger_users");
    ASSERT_TRUE(Ann.IsOk()) << ToStd(Ann.GetError());
    EXPECT_STREQ(Ann.GetText(0, 0), "45 Europe/Berlin de none none");
    EXPECT_TRUE(Connection.Execute("SELECT user_key, day, title, played_seconds FROM ledger_title_days").IsOk());
}

TEST_F(PostgresSchemaTest, ANewerSchemaIsRefusedAndLeftAsItIs)
{
    FPostgresConnection Connection;
    OpenDatabase(Connection);
    FString Error;
    ASSERT_TRUE(FPostgresSchema::Install(Connection, Error)) << ToStd(Error);
    // One above the current version is the smallest number that counts as newer.
    ASSERT_TRUE(Connection.Execute("UPDATE ledger_schema SET version = version + 1").IsOk());
    EXPECT_FALSE(FPostgresSchema::Install(Connection, Error));
    EXPECT_NE(ToStd(Error).find("newer than this game's"), std::string::npos) << ToStd(Error);
    const FPostgresResult Versions = Connection.Execute("SELECT max(version) FROM ledger_schema");
    // Still one above, so the refused install did not write its own version over the newer one.
    EXPECT_EQ(Versions.GetInt64(0, 0), FPostgresSchema::Version + 1);
    EXPECT_TRUE(Connection.Execute("SELECT 1").IsOk()) << "a refused install must not leave a transaction open";
}

TEST_F(PostgresSchemaTest, ARoleThatMayNotCreateTablesGetsTheServersRefusal)
{
    // The role's name and password are the test's own constants. Since PostgreSQL 15 only the
    // database owner may create in schema public.
    RunAsAdmin("CREATE ROLE ptl_reader_" + DatabaseName + " LOGIN PASSWORD 'reader-password'");
    FPostgresConnection Connection;
    // These come after the server's own settings, and libpq takes the last of a repeated keyword,
    // so this user and password win.
    OpenDatabase(Connection, "user=ptl_reader_" + DatabaseName + " password=reader-password");
    FString Error;
    // EXPECT rather than ASSERT, so that a failed check still goes on to drop the role.
    EXPECT_FALSE(FPostgresSchema::Install(Connection, Error));
    EXPECT_NE(ToStd(Error).find("permission denied"), std::string::npos) << ToStd(Error);
    Connection.Close();
    RunAsAdmin("DROP ROLE ptl_reader_" + DatabaseName);
}
} // namespace
