/*
 * Tables of text that strict number parsing must take or refuse, for whole numbers and for
 * decimals, within bounds given by the caller. The entire text has to be the number, and the
 * output is written only on success. Strings typed at the console follow the same rules as C
 * strings from the command line.
 */
#include "HostNumberParse.h"

#include <gtest/gtest.h>

TEST(HostNumberParseTest, WholeNumbersMustBeTheWholeTextAndInRange)
{
    const struct
    {
        const char* Text;
        bool bAccepted;
        int64 Value;
    } Cases[] = {
        {"0", true, 0},     {"60", true, 60},  {"+7", true, 7},  {"-1", false, 0},  {"1000", true, 1000},
        {"1001", false, 0}, {"", false, 0},    {" 5", false, 0}, {"5 ", false, 0},  {"5x", false, 0},
        {"0x10", false, 0}, {"1.0", false, 0}, {"+", false, 0},  {"--1", false, 0}, {"99999999999999999999", false, 0},
    };
    // Both bounds are included: 0 and 1000 pass, -1 and 1001 do not. Twenty nines do not fit an
    // int64 and must be refused, not wrapped into range.
    for (const auto& Case : Cases)
    {
        // -42 is outside the accepted range, so it cannot be mistaken for a parsed result.
        int64 Value = -42;
        EXPECT_EQ(FHostNumberParse::WholeNumber(Case.Text, 0, 1000, Value), Case.bAccepted) << Case.Text;
        EXPECT_EQ(Value, Case.bAccepted ? Case.Value : -42) << "value untouched on failure: " << Case.Text;
    }
}

TEST(HostNumberParseTest, DecimalsAreFiniteAndPlain)
{
    const struct
    {
        const char* Text;
        bool bAccepted;
        double Value;
    } Cases[] = {
        {"1", true, 1.0},      {"1.5", true, 1.5},    {".5", true, 0.5},  {"5.", true, 5.0},
        {"2e3", true, 2000.0}, {"1E-3", true, 0.001}, {"-0", true, 0.0},  {"", false, 0.0},
        {".", false, 0.0},     {"e3", false, 0.0},    {"2e", false, 0.0}, {"inf", false, 0.0},
        {"nan", false, 0.0},   {"0x1p3", false, 0.0}, {" 1", false, 0.0}, {"1 ", false, 0.0},
        {"1e999", false, 0.0}, {"20001", false, 0.0},
    };
    // The range here is -1 to 20000, so 20001 fails on the bound, while 1e999 fails because no
    // finite double can hold it. "-0" passes because negative zero compares equal to 0.0; its sign
    // is not checked.
    for (const auto& Case : Cases)
    {
        double Value = -42.0;
        EXPECT_EQ(FHostNumberParse::Decimal(Case.Text, -1.0, 20000.0, Value), Case.bAccepted) << Case.Text;
        EXPECT_EQ(Value, Case.bAccepted ? Case.Value : -42.0) << Case.Text;
    }
}

// Uses the FString overloads, which must agree with the C string ones above.
TEST(HostNumberParseTest, TextFromTheConsoleIsReadTheSameWay)
{
    int64 Whole = 0;
    double Decimal = 0.0;
    EXPECT_TRUE(FHostNumberParse::WholeNumber(FString(TEXT("12")), 0, 100, Whole));
    EXPECT_EQ(Whole, 12);
    EXPECT_TRUE(FHostNumberParse::Decimal(FString(TEXT("0.25")), 0.0, 1.0, Decimal));
    EXPECT_EQ(Decimal, 0.25);
    // Non-ASCII digits are not digits here.
    EXPECT_FALSE(FHostNumberParse::WholeNumber(FString(TEXT("\u0661")), 0, 100, Whole));
}
