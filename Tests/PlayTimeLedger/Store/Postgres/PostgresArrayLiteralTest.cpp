#include "PostgresTestDatabase.h"

#include "Store/Postgres/PostgresArrayLiteral.h"

namespace
{
class PostgresArrayLiteralTest : public FPostgresDatabaseTest
{};

TEST_F(PostgresArrayLiteralTest, TextsComeBackFromTheServerAsTheyWent)
{
    const char* const Texts[] = {"Local:Ann",
                                 "",
                                 "O'Brien",
                                 "a\"b",
                                 "back\\slash",
                                 "{brace},comma",
                                 "NULL",
                                 " spaced ",
                                 "x'); DROP TABLE ledger_days; --",
                                 "\xc3\x84nne \xe2\x9c\x93"};
    FPostgresArrayLiteral Literal;
    for (const char* Text : Texts)
    {
        Literal.AddText(Text);
    }
    FPostgresConnection Connection;
    OpenDatabase(Connection);
    const FPostgresResult Result = Connection.Execute("SELECT unnest($1::text[])", {Literal.Get()});
    ASSERT_TRUE(Result.IsOk()) << ToStd(Result.GetError());
    ASSERT_EQ(Result.NumRows(), int32(std::size(Texts)));
    for (int32 Row = 0; Row < Result.NumRows(); ++Row)
    {
        EXPECT_FALSE(Result.IsNull(Row, 0));
        EXPECT_STREQ(Result.GetText(Row, 0), Texts[Row]);
    }
}

TEST_F(PostgresArrayLiteralTest, NumbersKeepEveryDigitAndAnEmptyListIsEmpty)
{
    FPostgresArrayLiteral Numbers;
    Numbers.AddNumber(0.1);
    Numbers.AddNumber(-1e300);
    Numbers.AddNumber(9007199254740993.0);
    FPostgresArrayLiteral Integers;
    Integers.AddInteger(-9223372036854775807LL - 1);
    FPostgresArrayLiteral Empty;
    FPostgresConnection Connection;
    OpenDatabase(Connection);
    const FPostgresResult Result = Connection.Execute(
        "SELECT (SELECT array_agg(x = y) FROM unnest($1::float8[], ARRAY[0.1, -1e300, 9007199254740993]::float8[]) "
        "AS z(x, y))::text, ($2::bigint[])[1]::text, cardinality($3::text[])",
        {Numbers.Get(), Integers.Get(), Empty.Get()});
    ASSERT_TRUE(Result.IsOk()) << ToStd(Result.GetError());
    EXPECT_STREQ(Result.GetText(0, 0), "{t,t,t}");
    EXPECT_STREQ(Result.GetText(0, 1), "-9223372036854775808");
    EXPECT_STREQ(Result.GetText(0, 2), "0");
}
} // namespace
