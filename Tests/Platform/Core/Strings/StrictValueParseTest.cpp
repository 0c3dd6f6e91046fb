#include "Strings/StrictValueParse.h"
#include "Strings/ToBoolHelper.h"

#include <gtest/gtest.h>

// The readers of values (tables in Config/ConfigCacheIniTest.cpp) beside the console's boolean: where
// they agree, and the strict reader's refusals where the console helper still answers.
TEST(StrictValueParseTest, BooleansAgreeWithTheConsoleWhereverTheStrictReaderAnswers)
{
    const struct
    {
        const TCHAR* Text;
        bool bStrictReads;
        bool bExpected; // FToBoolHelper's answer, and the strict reader's when it reads
    } Cases[] = {
        {TEXT("true"), true, true},    {TEXT("YES"), true, true}, {TEXT("on"), true, true},   {TEXT("1"), true, true},
        {TEXT("false"), true, false},  {TEXT("No"), true, false}, {TEXT("off"), true, false}, {TEXT("0"), true, false},
        {TEXT("2"), false, true},      {TEXT("-1"), false, true}, {TEXT("0.5"), false, true}, {TEXT("2x"), false, true},
        {TEXT("maybe"), false, false}, {TEXT(""), false, false},
    };
    for (const auto& Case : Cases)
    {
        bool bValue = !Case.bExpected;
        EXPECT_EQ(FStrictValueParse::Bool(FString(Case.Text), bValue), Case.bStrictReads)
            << FString(Case.Text).ToUtf8().Get();
        EXPECT_EQ(bValue, Case.bStrictReads ? Case.bExpected : !Case.bExpected) << "untouched when not read";
        EXPECT_EQ(FToBoolHelper::FromCStringWide(Case.Text), Case.bExpected) << FString(Case.Text).ToUtf8().Get();
    }
}

TEST(StrictValueParseTest, BlanksAroundTheValueAreAllThatIsIgnored)
{
    int32 Number = 7;
    EXPECT_TRUE(FStrictValueParse::Int32(FString(TEXT(" 0x3C\t")), Number));
    EXPECT_EQ(Number, 60);
    EXPECT_FALSE(FStrictValueParse::Int32(FString(TEXT("60fps")), Number));
    EXPECT_FALSE(FStrictValueParse::Int32(FString(TEXT("2147483648")), Number));
    EXPECT_EQ(Number, 60);
    double Speed = 1.0;
    EXPECT_TRUE(FStrictValueParse::Double(FString(TEXT(" +2.5e1 ")), Speed));
    EXPECT_EQ(Speed, 25.0);
    EXPECT_FALSE(FStrictValueParse::Double(FString(TEXT("2.5 m/s")), Speed));
    EXPECT_EQ(Speed, 25.0);
}

// DecimalInt32 is Int32 without hexadecimal: the same answer for every decimal text, a refusal for "0x".
TEST(StrictValueParseTest, DecimalIntegersReadAsInt32DoesAndHexadecimalIsRefused)
{
    const struct
    {
        const TCHAR* Text;
        bool bDecimalReads;
        bool bInt32Reads;
        int32 Expected;
    } Cases[] = {
        {TEXT(" 60 "), true, true, 60},         {TEXT("+5"), true, true, 5},
        {TEXT("-5"), true, true, -5},           {TEXT("2147483647"), true, true, 2147483647},
        {TEXT("2147483648"), false, false, 0},  {TEXT("-2147483648"), true, true, -2147483647 - 1},
        {TEXT("-2147483649"), false, false, 0}, {TEXT("0x20"), false, true, 32},
        {TEXT("0X1f"), false, true, 31},        {TEXT("60.5"), false, false, 0},
        {TEXT("1e2"), false, false, 0},         {TEXT("6 0"), false, false, 0},
        {TEXT("-"), false, false, 0},           {TEXT(""), false, false, 0},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Text).ToUtf8().Get());
        int32 Decimal = 7;
        int32 Any = 7;
        EXPECT_EQ(FStrictValueParse::DecimalInt32(FString(Case.Text), Decimal), Case.bDecimalReads);
        EXPECT_EQ(FStrictValueParse::Int32(FString(Case.Text), Any), Case.bInt32Reads);
        EXPECT_EQ(Decimal, Case.bDecimalReads ? Case.Expected : 7);
        EXPECT_EQ(Any, Case.bInt32Reads ? Case.Expected : 7);
    }
}
