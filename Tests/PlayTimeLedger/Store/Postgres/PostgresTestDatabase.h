// What PostgreSQL tests share: the server that Scripts/with-postgres started (its connection string
// in PTL_POSTGRES_CONNECTION) and a fresh database per test on it, dropped afterwards, so tests never
// see each other's rows even when one server serves a whole run. Without the variable the tests skip
// and say how to run them.
#pragma once

#include <cstdlib>
#include <gtest/gtest.h>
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

class FPostgresDatabaseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PTL_SKIP_WITHOUT_POSTGRES();
        static int Counter = 0;
        // Made by the test, never from outside input: CREATE DATABASE cannot take a bound name.
        DatabaseName = "ptl_case_" + std::to_string(getpid()) + "_" + std::to_string(++Counter);
        RunAsAdmin("CREATE DATABASE " + DatabaseName);
    }

    void TearDown() override
    {
        if (!DatabaseName.empty())
        {
            RunAsAdmin("DROP DATABASE IF EXISTS " + DatabaseName + " WITH (FORCE)");
        }
    }

    // The server's string aimed at this test's database; libpq takes the last of a repeated keyword.
    std::string DatabaseString(const std::string& Extra = "") const
    {
        return std::string(ServerConnectionString()) + " dbname=" + DatabaseName + (Extra.empty() ? "" : " " + Extra);
    }

    // A connection to this test's database, open or the test fails.
    void OpenDatabase(FPostgresConnection& Connection, const std::string& Extra = "") const
    {
        const FPostgresConnectionString Target(ToFString(DatabaseString(Extra)));
        ASSERT_TRUE(Connection.Open(Target)) << ToStd(Connection.GetError());
    }

    void RunAsAdmin(const std::string& Sql) const
    {
        FPostgresConnection Admin;
        const FPostgresConnectionString Target(ToFString(ServerConnectionString()));
        ASSERT_TRUE(Admin.Open(Target)) << ToStd(Admin.GetError());
        const FPostgresResult Result = Admin.Execute(Sql.c_str());
        ASSERT_TRUE(Result.IsOk()) << Sql << ": " << ToStd(Result.GetError());
    }

    std::string DatabaseName;
};
