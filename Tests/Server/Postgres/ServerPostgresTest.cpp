// ptl-server on PostgreSQL, beside the throwaway server Scripts/with-postgres starts: the roles and
// grants of Docs/ applied as written, two server instances on one database staying exact under
// concurrent flushes and grants, a server role that cannot rewrite what it keeps, the connection
// password kept out of the log, and a store of the version before titles upgraded by init.
#include "Server/Support/ServerProcess.h"
#include "Support/TestProcess.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace
{
// Null when the variable is not set. SetUp then skips the test before its body runs, so the
// helpers below can count on a value.
const char* AdminConnection()
{
    return std::getenv("PTL_POSTGRES_CONNECTION");
}

// Takes what follows the last colon of the file's first line, as a passfile line ends with the
// password. A password with a colon in it would be cut short. With no file the line stays empty,
// and so does the answer.
std::string PassfilePassword()
{
    const char* Passfile = std::getenv("PGPASSFILE");
    std::ifstream File(Passfile ? Passfile : "");
    std::string Line;
    std::getline(File, Line);
    return Line.substr(Line.rfind(':') + 1);
}

// The admin's connection string with another user and database.
std::string ConnectionAs(const std::string& User, const std::string& Database)
{
    std::string Host;
    PQconninfoOption* Options = PQconninfoParse(AdminConnection(), nullptr);
    // libpq ends the array with an entry whose keyword is null, and leaves val null for options
    // the string does not set. A string it cannot parse gives a null array, and the host stays
    // empty.
    for (PQconninfoOption* Option = Options; Option && Option->keyword; ++Option)
    {
        if (Option->val && std::string(Option->keyword) == "host")
        {
            Host = Option->val;
        }
    }
    PQconninfoFree(Options);
    // The password is left out on purpose of the string: libpq looks it up in the file PGPASSFILE
    // names. A port in the admin's string is not carried over either.
    return "host=" + Host + " user=" + User + " dbname=" + Database;
}

std::string Psql()
{
    const char* Bin = std::getenv("PTL_POSTGRES_BIN");
    return std::string(Bin ? Bin : "/usr/lib/postgresql/15/bin") + "/psql";
}

// Runs a SQL file of Docs/ through psql; answers its exit status.
int RunSqlFile(const std::string& Connection, const char* File, const std::string& Variables = "")
{
    // ON_ERROR_STOP makes psql stop at the first failing statement with a non-zero status; without
    // it a file with failed statements would still end in 0. -X keeps a personal psqlrc out of the
    // run. Variables reaches the shell as it is, so the caller does the quoting.
    int Status = -1;
    RunCommand(Psql() + " -X -q -v ON_ERROR_STOP=1 " + Variables + " -d '" + Connection +
                   "' -f '" PTL_SOURCE_ROOT "/Docs/" + File + "' 2>&1",
               &Status);
    return Status;
}

// A statement as a role; answers whether it ran.
bool RunsAs(const std::string& Connection, const char* Sql)
{
    // Each call connects anew. A failed connection also ends in false, so a refusal means
    // something only beside a statement that does run as the same role. Several statements in one
    // string run as one transaction, and an error in one undoes the others.
    PGconn* Link = PQconnectdb(Connection.c_str());
    PGresult* Result = PQexec(Link, Sql);
    const ExecStatusType Status = PQresultStatus(Result);
    PQclear(Result);
    PQfinish(Link);
    return Status == PGRES_COMMAND_OK || Status == PGRES_TUPLES_OK;
}

class ServerPostgresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!AdminConnection())
        {
            GTEST_SKIP()
                << "no PostgreSQL server: PTL_POSTGRES_CONNECTION is not set (run through Scripts/with-postgres, "
                   "as ctest does when the server binaries are installed)";
        }
        // Two layers of quotes: the shell takes off the double ones, and the single ones stay in
        // the psql variable. A password abc arrives there as 'abc', quotes included.
        const std::string Password = "\"'" + PassfilePassword() + "'\"";
        ASSERT_EQ(RunSqlFile(AdminConnection(), "server-postgres-roles.sql",
                             "-v owner_password=" + Password + " -v server_password=" + Password),
                  0);
        Owner = ConnectionAs("ptl_owner", "ptl_family");
        Serving = ConnectionAs("ptl_server", "ptl_family");
    }

    // A server instance: its tables made (again) by the owner, the grants applied, serving as ptl_server.
    std::unique_ptr<FServerProcess> StartInstance()
    {
        // The last argument list is the owner's connection, which makes the tables; the first is
        // the one the server runs with. The grants have to wait for this line, since PostgreSQL
        // grants rights only on tables that exist.
        auto Server = std::make_unique<FServerProcess>(std::vector<std::string>{"--postgres", Serving},
                                                       std::vector<std::string>{}, false,
                                                       std::vector<std::string>{"--postgres", Owner});
        EXPECT_EQ(RunSqlFile(Owner, "server-postgres-grants.sql"), 0);
        // An ASSERT cannot be used in a function that returns a value, so a failed start still
        // hands back the process and the tests check IsRunning themselves.
        EXPECT_TRUE(Server->Start()) << Server->ReadLog();
        return Server;
    }

    // Both strings name the same database: Owner makes and changes the tables, Serving is the role
    // under test.
    std::string Owner;
    std::string Serving;
};

TEST_F(ServerPostgresTest, TwoInstancesOnOneDatabaseStayExact)
{
    std::unique_ptr<FServerProcess> First = StartInstance();
    // This makes the tables and applies the grants a second time while the first instance is
    // already serving, which must disturb neither.
    std::unique_ptr<FServerProcess> Second = StartInstance();
    ASSERT_TRUE(First->IsRunning() && Second->IsRunning());
    FFamily Smiths = SignUpFamily(*First, "Smiths", "ann@example.org");
    const std::string Child =
        AddChild(Smiths.Parent, {{"name", "Ann"}, {"account", "Local:Ann"}, {"budgets", {{"every_day", 60}}}});
    ASSERT_FALSE(Child.empty()) << First->ReadLog();
    // The sign-up went to First; Second must accept the same cookie and CSRF token.
    FApiClient SecondParent(*Second);
    SecondParent.Cookie = Smiths.Parent.Cookie;
    SecondParent.Csrf = Smiths.Parent.Csrf;

    constexpr int NumDevices = 4;
    constexpr int NumFlushes = 30;
    std::vector<std::string> Tokens;
    for (int Index = 0; Index < NumDevices; ++Index)
    {
        // Devices 0 and 2 pair through First, 1 and 3 through Second. Each token is then used on
        // both instances.
        FApiClient Device = PairDevice(Index % 2 ? *Second : *First, Index % 2 ? SecondParent : Smiths.Parent,
                                       "Device " + std::to_string(Index));
        ASSERT_FALSE(Device.DeviceToken.empty());
        Tokens.push_back(Device.DeviceToken);
    }
    // The threads only count what went wrong; the check comes once, after the joins, with both
    // servers' logs at hand.
    std::atomic<int> Failures{0};
    std::vector<std::thread> Threads;
    for (int Index = 0; Index < NumDevices; ++Index)
    {
        // Index is captured by value because the loop goes on changing it. The rest is captured by
        // reference and stays alive until the joins below.
        Threads.emplace_back([&, Index] {
            FApiClient Clients[2] = {FApiClient(*First), FApiClient(*Second)};
            for (FApiClient& Client : Clients)
            {
                Client.DeviceToken = Tokens[Index];
            }
            // 31 letters and one digit make 32 characters, a different session for each device.
            const std::string Session = std::string(31, 'a') + static_cast<char>('0' + Index);
            for (int Sequence = 1; Sequence <= NumFlushes; ++Sequence)
            {
                const nlohmann::json Body =
                    FlushBody(Session, Sequence, TestNow,
                              {{{"account", "Local:Ann"}, {"day", "2027-01-02"}, {"seconds", 1.5}}}, {});
                // Each flush once on each instance: the second is a retry, counted on neither.
                for (FApiClient& Client : Clients)
                {
                    Failures += Client.Post("/v1/device/flush", Body).Status != 200;
                }
                // The instances take turns at seeing a sequence first: First gets the odd ones new
                // and the even ones as retries, Second the other way round.
                std::swap(Clients[0], Clients[1]);
            }
        });
    }
    for (int Grant = 0; Grant < 2; ++Grant)
    {
        // One granting thread per instance, 10 grants of a minute each, running against the same
        // child the flushes are writing to. A lost update would leave the bonus below 20.
        Threads.emplace_back([&, Grant] {
            FApiClient Parent = Grant ? FApiClient(*Second) : FApiClient(*First);
            Parent.Cookie = Smiths.Parent.Cookie;
            Parent.Csrf = Smiths.Parent.Csrf;
            for (int Index = 0; Index < 10; ++Index)
            {
                Failures += Parent.Post("/v1/children/" + Child + "/bonus", {{"minutes", 1}}).Status != 200;
            }
        });
    }
    for (std::thread& Thread : Threads)
    {
        Thread.join();
    }
    EXPECT_EQ(Failures.load(), 0) << First->ReadLog() << Second->ReadLog();
    for (FApiClient* Parent : {&Smiths.Parent, &SecondParent})
    {
        // Both instances must report the same totals: 4 * 30 * 1.5 = 180 seconds and 20 minutes of
        // bonus. If the retries counted, the seconds would be 360.
        const FAnswer Ann = Parent->Get("/v1/children/" + Child);
        EXPECT_EQ(Ann.Body["today"]["seconds"], NumDevices * NumFlushes * 1.5);
        EXPECT_EQ(Ann.Body["today"]["bonus"], 20);
    }
    const FAnswer History = SecondParent.Get("/v1/children/" + Child + "/history?days=7");
    ASSERT_EQ(History.Body["days"][0]["devices"].size(), size_t(NumDevices));
    for (const nlohmann::json& Device : History.Body["days"][0]["devices"])
    {
        EXPECT_EQ(Device["seconds"], NumFlushes * 1.5);
    }
    // The 20 grants and at least one entry more; a lower bound, because other actions may be
    // recorded as well.
    EXPECT_GE(Smiths.Parent.Get("/v1/audit?limit=500").Body["audit"].size(), 20u + 1u);
}

TEST_F(ServerPostgresTest, TheServersRoleCannotRewriteWhatItKeeps)
{
    std::unique_ptr<FServerProcess> Server = StartInstance();
    ASSERT_TRUE(Server->IsRunning());
    FFamily Smiths = SignUpFamily(*Server, "Smiths", "ann@example.org");
    ASSERT_FALSE(AddChild(Smiths.Parent, {{"name", "Ann"}, {"account", "Local:Ann"}}).empty());
    // DELETE and TRUNCATE are separate rights in PostgreSQL, so both are tried on days. DROP and
    // ALTER belong to a table's owner, and CREATE needs a right on the schema.
    const char* Refused[] = {
        "TRUNCATE days",
        "DELETE FROM days",
        "DELETE FROM audit",
        "UPDATE audit SET action = 'x'",
        "DELETE FROM children",
        "DROP TABLE days",
        "CREATE TABLE stolen (id int)",
        "ALTER TABLE days ADD COLUMN x int",
    };
    for (const char* Sql : Refused)
    {
        EXPECT_FALSE(RunsAs(Serving, Sql)) << Sql;
    }
    // Shows that the serving role can connect and read, so the refusals above were not just failed
    // connections.
    EXPECT_TRUE(RunsAs(Serving, "SELECT count(*) FROM audit"));
    EXPECT_TRUE(RunsAs(Owner, "SELECT count(*) FROM audit"));
    EXPECT_EQ(Smiths.Parent.Get("/v1/children").Body["children"].size(), 1u);
}

TEST_F(ServerPostgresTest, TheConnectionPasswordNeverReachesTheLog)
{
    const std::string Password = PassfilePassword();
    // The password is written into the string here, unlike in the other tests, so that there is
    // something to mask. StartInstance builds its own string, which is why the grants are run by
    // hand below.
    FServerProcess Server({"--postgres", Serving + " password=" + Password}, {}, false, {"--postgres", Owner});
    ASSERT_EQ(RunSqlFile(Owner, "server-postgres-grants.sql"), 0);
    ASSERT_TRUE(Server.Start()) << Server.ReadLog();
    FFamily Smiths = SignUpFamily(Server, "Smiths", "ann@example.org");
    EXPECT_FALSE(Smiths.Parent.Cookie.empty());
    EXPECT_EQ(Server.Stop(), 0);
    // A wrong database in the string: the failure is logged, masked too.
    FServerProcess Broken({"--postgres", ConnectionAs("ptl_server", "no_such_db") + " password=" + Password}, {}, false,
                          {"--postgres", Owner});
    EXPECT_FALSE(Broken.Start());
    for (const FServerProcess* Each : {&Server, &Broken})
    {
        const std::string Log = Each->ReadLog();
        EXPECT_EQ(Log.find(Password), std::string::npos) << Log;
        // The mask must be there as well: a log that never mentioned the connection would pass the
        // check above without proving anything.
        EXPECT_NE(Log.find("password=********"), std::string::npos) << Log;
    }
}

// Version 2 kept a device's seconds without a title; init as the owner moves them over, the grants
// file covers the new table, and they stay in the day's total and the device's history.
TEST_F(ServerPostgresTest, AStoreOfVersion2IsUpgradedByInitAndKeepsEachDevicesSeconds)
{
    std::unique_ptr<FServerProcess> Server = StartInstance();
    ASSERT_TRUE(Server->IsRunning());
    FFamily Smiths = SignUpFamily(*Server, "Smiths", "ann@example.org");
    const std::string Child =
        AddChild(Smiths.Parent, {{"name", "Ann"}, {"account", "Local:Ann"}, {"budgets", {{"every_day", 60}}}});
    FApiClient Device = PairDevice(*Server, Smiths.Parent, "PC");
    const nlohmann::json Played = {{"account", "Local:Ann"}, {"day", "2027-01-02"}, {"seconds", 600}};
    ASSERT_EQ(Device.Post("/v1/device/flush", FlushBody(std::string(32, 'a'), 1, TestNow, {Played}, {})).Status, 200);
    // The server is stopped before its tables are taken apart underneath it.
    EXPECT_EQ(Server->Stop(), 0);
    // Turns the store back into version 2: seconds per child, device and day, with the title table
    // gone and the version number set back. The copy does not sum, which works because the single
    // flush left one row; two titles on one day would break the primary key. It runs as the owner,
    // who alone may drop the table.
    ASSERT_TRUE(RunsAs(Owner, "CREATE TABLE device_days (child_id BIGINT NOT NULL REFERENCES children (id),"
                              " device_id BIGINT NOT NULL REFERENCES devices (id), day TEXT NOT NULL,"
                              " seconds DOUBLE PRECISION NOT NULL, PRIMARY KEY (child_id, device_id, day));"
                              "INSERT INTO device_days SELECT child_id, device_id, day, seconds FROM device_title_days;"
                              "DROP TABLE device_title_days;"
                              "UPDATE ptl_meta SET value = '2' WHERE key = 'schema_version'"));

    // Starting again runs init on the old layout. The grants must follow it, since the rights on
    // the dropped table went with it.
    std::unique_ptr<FServerProcess> Upgraded = StartInstance();
    ASSERT_TRUE(Upgraded->IsRunning()) << Upgraded->ReadLog();
    // New clients, as the old ones point at the stopped process, but with the old cookie and
    // device token: both must outlive the upgrade.
    FApiClient Parent(*Upgraded);
    Parent.Cookie = Smiths.Parent.Cookie;
    Parent.Csrf = Smiths.Parent.Csrf;
    FApiClient Again(*Upgraded);
    Again.DeviceToken = Device.DeviceToken;
    const nlohmann::json Raced = {
        {"account", "Local:Ann"}, {"day", "2027-01-02"}, {"seconds", 60}, {"title", "Racing"}};
    const nlohmann::json Read = {{"account", "Local:Ann"}, {"day", "2027-01-02"}, {"title", "Racing"}};
    // Same session as before the upgrade, so the sequence has to move on to 2; a repeated 1 would
    // be taken for a retry and not counted.
    const FAnswer Flushed =
        Again.Post("/v1/device/flush", FlushBody(std::string(32, 'a'), 2, TestNow, {Raced}, {Read}));
    ASSERT_EQ(Flushed.Status, 200) << Flushed.Text << Upgraded->ReadLog();
    // 600 seconds from before the upgrade and 60 after it.
    EXPECT_EQ(Flushed.Body["users"][0]["day"]["seconds"], 660.0);
    EXPECT_EQ(Flushed.Body["users"][0]["title_seconds"], 60.0) << "the older seconds are in no title's share";
    const FAnswer History = Parent.Get("/v1/children/" + Child + "/history?days=7");
    // The moved seconds and the new ones belong to the same device, so they come back as one entry
    // of 660, not as two.
    ASSERT_EQ(History.Body["days"][0]["devices"].size(), 1u) << History.Text;
    EXPECT_EQ(History.Body["days"][0]["devices"][0]["seconds"], 660.0);
}
} // namespace
