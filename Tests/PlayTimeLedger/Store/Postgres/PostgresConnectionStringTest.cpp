#include "PostgresTestDatabase.h"

#include "Store/Postgres/PostgresConnectionString.h"

namespace
{
TEST(PostgresConnectionStringTest, MasksEverySecretInBothFormsAndQuotesWhatNeedsIt)
{
    const struct
    {
        const char* Text;
        const char* Masked;
    } Cases[] = {
        // libpq's own order of keywords, and the added connect_timeout last.
        {"host=db.example user=game dbname=ledger", "user=game dbname=ledger host=db.example connect_timeout=5"},
        {"host=db password=hunter2 dbname=ledger", "password=******** dbname=ledger host=db connect_timeout=5"},
        {"password='with space' host=db", "password=******** host=db connect_timeout=5"},
        {"postgresql://game:hunter2@db.example:6432/ledger",
         "user=game password=******** dbname=ledger host=db.example port=6432 connect_timeout=5"},
        {"postgresql://db/ledger?password=hunter2&connect_timeout=2",
         "password=******** connect_timeout=2 dbname=ledger host=db"},
        {"host='/tmp/a b' application_name='it\\'s'", "host='/tmp/a b' application_name='it\\'s' connect_timeout=5"},
        {"", "connect_timeout=5"},
    };
    for (const auto& Case : Cases)
    {
        const FPostgresConnectionString Target(ToFString(Case.Text));
        EXPECT_TRUE(Target.IsValid()) << Case.Text;
        EXPECT_EQ(ToStd(Target.GetMasked()), Case.Masked) << Case.Text;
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
    }
}
} // namespace
