// What PostgreSQL tests share: the server that Scripts/with-postgres started (its connection string
// in PTL_POSTGRES_CONNECTION) and a fresh database per test on it, dropped afterwards, so tests never
// see each other's rows even when one server serves a whole run. Without the variable the tests skip
// and say how to run them.
#pragma once

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "Store/Postgres/PostgresConnection.h"
#include "Store/Postgres/PostgresConnectionString.h"

inline const char* ServerConnectionString()
{
    return std::getenv("PTL_POSTGRES_CONNECTION");
}

#define PTL_SKIP_WITHOUT_POSTGRES()                                                                                    \
    if (!ServerConnectionString())                                                                                     \
    {                                                                                                                  \
        GTEST_SKIP() << "no PostgreSQL server: PTL_POSTGRES_CONNECTION is not set (run the tests through "             \
                        "Scripts/with-postgres, as ctest does when the server binaries are installed)";                \
    }

inline FString ToFString(const std::string& Text)
{
    return FString::FromUtf8(Text.c_str());
}

inline std::string ToStd(const FString& Text)
{
    return Text.ToUtf8().Get();
}

// The folder of the server's Unix socket, from the connection string with-postgres set.
inline std::string ServerSocketFolder()
{
    std::string Folder;
    PQconninfoOption* Options = PQconninfoParse(ServerConnectionString(), nullptr);
    for (PQconninfoOption* Option = Options; Option && Option->keyword; ++Option)
    {
        if (Option->val && std::string(Option->keyword) == "host")
        {
            Folder = Option->val;
        }
    }
    PQconninfoFree(Options);
    return Folder;
}

// The password with-postgres put in its passfile, for tests that need it in a connection string.
inline std::string ServerPassword()
{
    const char* Passfile = std::getenv("PGPASSFILE");
    std::ifstream File(Passfile ? Passfile : "");
    std::string Line;
    std::getline(File, Line);
    return Line.substr(Line.rfind(':') + 1);
}

// A database of its own on the test server, made at construction and dropped at destruction.
class FPostgresTestDatabase
{
public:
    FPostgresTestDatabase()
    {
        static int Counter = 0;
        // Made by the test, never from outside input: CREATE DATABASE cannot take a bound name.
        Name = "ptl_case_" + std::to_string(getpid()) + "_" + std::to_string(++Counter);
        RunAsAdmin("CREATE DATABASE " + Name);
        // The tests' clocks are virtual: the server is told to trust the one the device reports.
        RunAsAdmin("ALTER DATABASE " + Name + " SET ptl.trusted_clock = 'device'");
    }
    ~FPostgresTestDatabase() { RunAsAdmin("DROP DATABASE IF EXISTS " + Name + " WITH (FORCE)"); }
    FPostgresTestDatabase(const FPostgresTestDatabase&) = delete;
    FPostgresTestDatabase& operator=(const FPostgresTestDatabase&) = delete;

    // The server's string aimed at this database; libpq takes the last of a repeated keyword.
    std::string ConnectionString(const std::string& Extra = "") const
    {
        return std::string(ServerConnectionString()) + " dbname=" + Name + (Extra.empty() ? "" : " " + Extra);
    }

    // A connection to this database, open or the test fails.
    void Open(FPostgresConnection& Connection, const std::string& Extra = "") const
    {
        const FPostgresConnectionString Target(ToFString(ConnectionString(Extra)));
        ASSERT_TRUE(Connection.Open(Target)) << ToStd(Connection.GetError());
    }

    // One statement's first value as text ("" when there is none), for checking what the server holds.
    std::string Query(const char* Sql, std::initializer_list<const char*> Parameters = {}) const
    {
        FPostgresConnection Connection;
        Open(Connection);
        const FPostgresResult Result = Connection.Execute(Sql, Parameters);
        EXPECT_TRUE(Result.IsOk()) << Sql << ": " << ToStd(Result.GetError());
        return Result.NumRows() > 0 ? Result.GetText(0, 0) : "";
    }

    static void RunAsAdmin(const std::string& Sql)
    {
        // Making and dropping databases on a loaded machine outlasts the ledger's 8 s default.
        FPostgresConnection Admin;
        Admin.SetStatementDeadline(60.0);
        const FPostgresConnectionString Target(
            ToFString(std::string(ServerConnectionString()) + " options='-c statement_timeout=60s'"));
        ASSERT_TRUE(Admin.Open(Target)) << ToStd(Admin.GetError());
        const FPostgresResult Result = Admin.Execute(Sql.c_str());
        ASSERT_TRUE(Result.IsOk()) << Sql << ": " << ToStd(Result.GetError());
    }

    const std::string& GetName() const { return Name; }

private:
    std::string Name;
};

class FPostgresDatabaseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PTL_SKIP_WITHOUT_POSTGRES();
        Database = std::make_unique<FPostgresTestDatabase>();
        DatabaseName = Database->GetName();
    }

    void TearDown() override { Database.reset(); }

    std::string DatabaseString(const std::string& Extra = "") const { return Database->ConnectionString(Extra); }
    void OpenDatabase(FPostgresConnection& Connection, const std::string& Extra = "") const
    {
        Database->Open(Connection, Extra);
    }
    static void RunAsAdmin(const std::string& Sql) { FPostgresTestDatabase::RunAsAdmin(Sql); }

    std::unique_ptr<FPostgresTestDatabase> Database;
    std::string DatabaseName;
};
