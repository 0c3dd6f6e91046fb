#include "PostgresTestDatabase.h"

#include "Store/Postgres/PostgresArrayLiteral.h"
#include "Support/ScopedLocale.h"

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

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
TEST_F(PostgresArrayLiteralTest, NumbersGoInTheirShortestFormAndComeBackBitForBit)
{
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        double Value;
        const char* Text;
    } Cases[] = {
        {12.5, "12.5"},
        {3.0, "3"},
        {0.1, "0.1"},
        {-0.0, "-0"},
        {-1e300, "-1e+300"},
        {9007199254740993.0, "9007199254740992"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        // As float8 spells them.
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {Infinity, "Infinity"},
        {-Infinity, "-Infinity"},
    };
    FPostgresArrayLiteral Numbers;
    std::string Expected;
    for (const auto& Case : Cases)
    {
        Numbers.AddNumber(Case.Value);
        Expected += (Expected.empty() ? "{" : ",") + std::string(Case.Text);
    }
    ASSERT_STREQ(Numbers.Get(), (Expected + "}").c_str());
    FPostgresConnection Connection;
    OpenDatabase(Connection);
    const FPostgresResult Result =
        Connection.Execute("SELECT x FROM unnest($1::float8[]) WITH ORDINALITY AS u(x, n) ORDER BY n", {Numbers.Get()});
    ASSERT_TRUE(Result.IsOk()) << ToStd(Result.GetError());
    ASSERT_EQ(Result.NumRows(), int32(std::size(Cases)));
    for (int32 Row = 0; Row < Result.NumRows(); ++Row)
    {
        const double Read = Result.GetDouble(Row, 0);
        if (std::isnan(Cases[Row].Value))
        {
            EXPECT_TRUE(std::isnan(Read)) << Result.GetText(Row, 0);
        }
        else
        {
            EXPECT_EQ(std::bit_cast<uint64>(Read), std::bit_cast<uint64>(Cases[Row].Value))
                << Cases[Row].Text << " came back as " << Result.GetText(Row, 0);
        }
    }
}

TEST_F(PostgresArrayLiteralTest, GetDoubleReadsWhatTheServerWritesAndZeroForAnythingElse)
{
    FPostgresConnection Connection;
    OpenDatabase(Connection);
    const FPostgresResult Result = Connection.Execute(
        "SELECT 12.5::float8, '-2.5e-7'::float8, 1e-320::float8, NULL::float8, 'abc', '', 7::bigint");
    ASSERT_TRUE(Result.IsOk()) << ToStd(Result.GetError());
    const double Expected[] = {12.5, -2.5e-7, 1e-320, 0.0, 0.0, 0.0, 7.0};
    for (int32 Column = 0; Column < int32(std::size(Expected)); ++Column)
    {
        EXPECT_EQ(Result.GetDouble(0, Column), Expected[Column]) << Result.GetText(0, Column);
    }
}

// Before, %.17g wrote {12,5,3} under a decimal comma: a batch the server refused, again and again.
TEST_F(PostgresArrayLiteralTest, NumbersRoundTripUnderADecimalCommaLocale)
{
    const FScopedLocale German("de_DE.UTF-8");
    if (!German.IsSwitched())
    {
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (see locale -a; Scripts/install-dependencies "
                        "generates it)";
    }
    char Comma[16];
    std::snprintf(Comma, sizeof(Comma), "%g", 12.5);
    ASSERT_STREQ(Comma, "12,5") << "the locale switched but writes no decimal comma";

    FPostgresArrayLiteral Numbers;
    Numbers.AddNumber(12.5);
    Numbers.AddNumber(3.0);
    ASSERT_STREQ(Numbers.Get(), "{12.5,3}");
    FPostgresConnection Connection;
    OpenDatabase(Connection);
    const FPostgresResult Result =
        Connection.Execute("SELECT $1::float8[], ($1::float8[])[1], ($1::float8[])[2]", {Numbers.Get()});
    ASSERT_TRUE(Result.IsOk()) << ToStd(Result.GetError());
    EXPECT_STREQ(Result.GetText(0, 0), "{12.5,3}");
    EXPECT_EQ(Result.GetDouble(0, 1), 12.5);
    EXPECT_EQ(Result.GetDouble(0, 2), 3.0);
}
} // namespace
