#include "PostgresTestDatabase.h"

#include "Store/Postgres/PostgresConnectionString.h"
#include "Store/Postgres/PostgresLedgerStore.h"

#include <cstdlib>

namespace
{
// What is added to a string that sets none of it, in this order.
const std::string Added = " connect_timeout=5 keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3"
                          " options='-c statement_timeout=8s'";

// libpq's environment variables for options we add; each case sets them as it says, or unsets them.
class FScopedEnvironment
{
public:
    FScopedEnvironment(const char* Options, const char* ConnectTimeout)
    {
        Set("PGOPTIONS", Options);
        Set("PGCONNECT_TIMEOUT", ConnectTimeout);
    }
    ~FScopedEnvironment()
    {
        Set("PGOPTIONS", nullptr);
        Set("PGCONNECT_TIMEOUT", nullptr);
    }

private:
    static void Set(const char* Name, const char* Value) { Value ? setenv(Name, Value, 1) : unsetenv(Name); }
};

TEST(PostgresConnectionStringTest, AddsWhatTheUserLeftUnsetKeepsWhatTheUserSetAndMasksEverySecret)
{
    const struct
    {
        const char* Text;
        const char* PgOptions;
        const char* PgConnectTimeout;
        std::string Masked;
    } Cases[] = {
        // libpq's own order of keywords, then what is added.
        {"host=db.example user=game dbname=ledger", nullptr, nullptr,
         "user=game dbname=ledger host=db.example" + Added},
        {"host=db password=hunter2 dbname=ledger", nullptr, nullptr, "password=******** dbname=ledger host=db" + Added},
        {"password='with space' host=db", nullptr, nullptr, "password=******** host=db" + Added},
        {"postgresql://game:hunter2@db.example:6432/ledger", nullptr, nullptr,
         "user=game password=******** dbname=ledger host=db.example port=6432" + Added},
        {"host='/tmp/a b' application_name='it\\'s'", nullptr, nullptr,
         "host='/tmp/a b' application_name='it\\'s'" + Added},
        {"", nullptr, nullptr, Added.substr(1)},
        // Each of the user's own values stays as it is, the rest is added.
        {"postgresql://db/ledger?password=hunter2&connect_timeout=2", nullptr, nullptr,
         "password=******** connect_timeout=2 dbname=ledger host=db keepalives=1 keepalives_idle=30 "
         "keepalives_interval=10 keepalives_count=3 options='-c statement_timeout=8s'"},
        {"host=db keepalives=0", nullptr, nullptr,
         "host=db keepalives=0 connect_timeout=5 keepalives_idle=30 keepalives_interval=10 keepalives_count=3 "
         "options='-c statement_timeout=8s'"},
        {"host=db password=hunter2 connect_timeout=0 keepalives=0 keepalives_idle=1 keepalives_interval=2 "
         "keepalives_count=4 options='-c statement_timeout=0'",
         nullptr, nullptr,
         "password=******** connect_timeout=0 host=db keepalives=0 keepalives_idle=1 keepalives_interval=2 "
         "keepalives_count=4 options='-c statement_timeout=0'"},
        // The user's options keep theirs; the timeout joins them unless they set one, in any spelling.
        {"host=db options='-c search_path=ledger'", nullptr, nullptr,
         "host=db connect_timeout=5 keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3 "
         "options='-c search_path=ledger -c statement_timeout=8s'"},
        {"host=db options=--statement_timeout=1min", nullptr, nullptr,
         "host=db connect_timeout=5 keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3 "
         "options=--statement_timeout=1min"},
        // libpq's environment counts as the user's setting; the string's own value comes first.
        {"host=db", "-c work_mem=1MB", "9",
         "host=db connect_timeout=9 keepalives=1 keepalives_idle=30 "
         "keepalives_interval=10 keepalives_count=3 options='-c work_mem=1MB -c statement_timeout=8s'"},
        {"host=db connect_timeout=3 options=-cstatement_timeout=2s", "-c work_mem=1MB", "9",
         "connect_timeout=3 host=db keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3 "
         "options=-cstatement_timeout=2s"},
    };
    for (const auto& Case : Cases)
    {
        const FScopedEnvironment Environment(Case.PgOptions, Case.PgConnectTimeout);
        const FPostgresConnectionString Target(ToFString(Case.Text));
        EXPECT_TRUE(Target.IsValid()) << Case.Text;
        EXPECT_EQ(ToStd(Target.GetMasked()), Case.Masked) << Case.Text;
        const FPostgresLedgerStore Store(ToFString(Case.Text));
        EXPECT_EQ(ToStd(Store.Describe()).find("hunter2"), std::string::npos) << ToStd(Store.Describe());
    }
}

TEST(PostgresConnectionStringTest, TheConnectTimeoutReadsAsLibpqReadsIt)
{
    const struct
    {
        const char* Text;
        const char* PgConnectTimeout;
        double Seconds;
    } Cases[] = {
        {"host=db", nullptr, 5.0},
        {"host=db connect_timeout=-1", nullptr, 0.0},
        {"host=db connect_timeout=0", nullptr, 0.0},
        {"host=db connect_timeout=1", nullptr, 2.0},
        {"host=db connect_timeout=2", nullptr, 2.0},
        {"host=db connect_timeout=3", nullptr, 3.0},
        {"host=db connect_timeout=' 7'", nullptr, 7.0},
        {"host=db", "9", 9.0},
        {"host=db connect_timeout=3", "9", 3.0},
    };
    for (const auto& Case : Cases)
    {
        const FScopedEnvironment Environment(nullptr, Case.PgConnectTimeout);
        const FPostgresConnectionString Target(ToFString(Case.Text));
        EXPECT_EQ(Target.GetConnectTimeoutSeconds(), Case.Seconds) << Case.Text;
    }
}

TEST(PostgresConnectionStringTest, AnUnreadableTextIsRefusedWithoutQuotingIt)
{
    const char* const Cases[] = {"host=db hunter2secret", "password='hunter2secret", "postgresql://db/x?hunter2secret"};
    for (const char* Text : Cases)
    {
        const FPostgresConnectionString Target(ToFString(Text));
        EXPECT_FALSE(Target.IsValid()) << Text;
        EXPECT_EQ(ToStd(Target.GetError()).find("hunter2"), std::string::npos) << ToStd(Target.GetError());
        EXPECT_EQ(ToStd(Target.GetMasked()), "(unreadable)");
        EXPECT_EQ(Target.GetKeywords()[0], nullptr);
        const FPostgresLedgerStore Store(ToFString(Text));
        EXPECT_EQ(ToStd(Store.Describe()).find("hunter2"), std::string::npos) << ToStd(Store.Describe());
        FPostgresConnection Connection;
        EXPECT_FALSE(Connection.Open(Target));
        EXPECT_EQ(ToStd(Connection.GetError()).find("hunter2"), std::string::npos) << ToStd(Connection.GetError());
    }
}
} // namespace
