/*
 * Runs the FStrictValueParse readers for doubles, integers and booleans over tables of text,
 * syntax, range and expected outcome. Numeric rows are read once from bytes and once from an
 * FString, into variables that start at a marker value, so a row checks the answer, the value and
 * that a refusal writes nothing. The decimal table sits in a function because two tests share it,
 * the second under a German locale. The boolean test sets the strict reader beside FToBoolHelper
 * to show where one refuses and the other still answers.
 */
#include "Strings/StrictValueParse.h"
#include "Strings/ToBoolHelper.h"
#include "Support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr int64 Int64Min = std::numeric_limits<int64>::min();
constexpr int64 Int64Max = std::numeric_limits<int64>::max();
// The 32-bit limits are held as int64 so that they fit the Min and Max columns and compare with
// them without a cast.
constexpr int64 Int32Min = std::numeric_limits<int32>::min();
constexpr int64 Int32Max = std::numeric_limits<int32>::max();
// For a floating-point type, min() is the smallest positive normal value; lowest() is the most
// negative finite one, which a range needs.
constexpr double Lowest = std::numeric_limits<double>::lowest();
constexpr double Highest = std::numeric_limits<double>::max();
constexpr double Infinity = std::numeric_limits<double>::infinity();
// Short names keep a row on one line. Going by the rows, Written refuses a leading '+', Typed
// accepts one, and TypedOrHex also accepts 0x, though for integers only: the decimal table refuses
// 0x1p3 even with it.
constexpr ENumberSyntax Written = ENumberSyntax::Written;
constexpr ENumberSyntax Typed = ENumberSyntax::Typed;
constexpr ENumberSyntax Hex = ENumberSyntax::TypedOrHex;

// Each text is read both as bytes and as UTF-16, which must agree; the value stays untouched on failure.
void ExpectDecimals()
{
    // Expected has no meaning where bReads is false. Digits on one side of the point are enough,
    // so ".5" and "5." read while "." does not, and an exponent needs digits of its own. The rows
    // with an infinite range show that finiteness is a rule apart from the range: 1e999 overflows
    // a double and would otherwise pass as infinity. NaN compares false with both limits, so a
    // plain test for below Min or above Max would let it through.
    const struct
    {
        const char* Text;
        ENumberSyntax Syntax;
        double Min;
        double Max;
        bool bReads;
        double Expected;
    } Cases[] = {
        {"1.5", Written, Lowest, Highest, true, 1.5},
        {"1", Written, Lowest, Highest, true, 1.0},
        {"-2e3", Written, Lowest, Highest, true, -2000.0},
        {"2e+3", Written, Lowest, Highest, true, 2000.0},
        {"1E-3", Written, Lowest, Highest, true, 0.001},
        {".5", Written, Lowest, Highest, true, 0.5},
        {"5.", Written, Lowest, Highest, true, 5.0},
        {"007.5", Written, Lowest, Highest, true, 7.5},
        {"-0", Written, Lowest, Highest, true, 0.0},
        {"+0.25", Written, Lowest, Highest, false, 0.0},
        {"+0.25", Typed, Lowest, Highest, true, 0.25},
        {"+-1", Typed, Lowest, Highest, false, 0.0},
        {"-+1", Typed, Lowest, Highest, false, 0.0},
        {"++1", Typed, Lowest, Highest, false, 0.0},
        {"--1", Written, Lowest, Highest, false, 0.0},
        {"", Typed, Lowest, Highest, false, 0.0},
        {"-", Typed, Lowest, Highest, false, 0.0},
        {".", Typed, Lowest, Highest, false, 0.0},
        {"e3", Typed, Lowest, Highest, false, 0.0},
        {"2e", Typed, Lowest, Highest, false, 0.0},
        {" 1", Typed, Lowest, Highest, false, 0.0},
        {"1 ", Typed, Lowest, Highest, false, 0.0},
        {"1.5x", Typed, Lowest, Highest, false, 0.0},
        {"2.5 m/s", Typed, Lowest, Highest, false, 0.0},
        {"1,5", Typed, Lowest, Highest, false, 0.0},
        {"0x1p3", Hex, Lowest, Highest, false, 0.0},
        {"inf", Typed, Lowest, Highest, false, 0.0},
        {"-infinity", Typed, Lowest, Highest, false, 0.0},
        {"nan", Typed, Lowest, Highest, false, 0.0},
        // Finite whatever the range.
        {"inf", Typed, -Infinity, Infinity, false, 0.0},
        {"-inf", Typed, -Infinity, Infinity, false, 0.0},
        {"nan", Typed, -Infinity, Infinity, false, 0.0},
        {"1e999", Typed, -Infinity, Infinity, false, 0.0},
        {"1e999", Typed, Lowest, Highest, false, 0.0},
        {"-1e999", Typed, Lowest, Highest, false, 0.0},
        {"\xC2\xBD", Typed, Lowest, Highest, false, 0.0}, // one half
        // The range, -1 / exact / +1 at both ends.
        {"-1.0001", Written, -1.0, 20000.0, false, 0.0},
        {"-1", Written, -1.0, 20000.0, true, -1.0},
        {"20000", Written, -1.0, 20000.0, true, 20000.0},
        {"20000.5", Written, -1.0, 20000.0, false, 0.0},
        {"20001", Written, -1.0, 20000.0, false, 0.0},
    };
    for (const auto& Case : Cases)
    {
        // Adds the text of the row to any failure message, since the assertions below do not name
        // it.
        SCOPED_TRACE(Case.Text);
        // No row expects -42, so finding it afterwards proves that the reader did not write. A new
        // row must not expect it either.
        const double Untouched = -42.0;
        double FromBytes = Untouched;
        double FromText = Untouched;
        EXPECT_EQ(FStrictValueParse::Double(Case.Text, Case.Min, Case.Max, FromBytes, Case.Syntax), Case.bReads);
        // The same text goes through UTF-16 here, where the two bytes C2 BD become a single
        // character, so the refusal is tried on both forms.
        EXPECT_EQ(FStrictValueParse::Double(FString::FromUtf8(Case.Text), Case.Min, Case.Max, FromText, Case.Syntax),
                  Case.bReads);
        EXPECT_EQ(FromBytes, Case.bReads ? Case.Expected : Untouched);
        // FromBytes was just compared with the table, so agreeing with it checks FromText as well,
        // on success and on refusal.
        EXPECT_EQ(FromText, FromBytes);
    }
}
} // namespace

TEST(StrictValueParseTest, IntegersAreTheWholeTextInRange)
{
    // Both ends of a range belong to it. A magnitude of 2^63 is read with a minus sign and refused
    // without one, in decimal and in hexadecimal. 99999999999999999999 would wrap to
    // 7766279631452241919, a harmless-looking positive int64, so overflow cannot be recognised
    // from the sign of the result. The long row of zeros shows that the number of digits is no
    // measure of overflow either. 0x80000000 in the 32-bit range is 2147483648 and is refused, not
    // turned into a negative number.
    const struct
    {
        const char* Text;
        ENumberSyntax Syntax;
        int64 Min;
        int64 Max;
        bool bReads;
        int64 Expected;
    } Cases[] = {
        // Nothing to read.
        {"", Typed, Int64Min, Int64Max, false, 0},
        {"-", Typed, Int64Min, Int64Max, false, 0},
        {"+", Typed, Int64Min, Int64Max, false, 0},
        // Signs: '+' only where people type the number, and one sign at most.
        {"-5", Written, Int64Min, Int64Max, true, -5},
        {"+5", Written, Int64Min, Int64Max, false, 0},
        {"+5", Typed, Int64Min, Int64Max, true, 5},
        {"+7", Hex, Int64Min, Int64Max, true, 7},
        {"--5", Typed, Int64Min, Int64Max, false, 0},
        {"+-5", Typed, Int64Min, Int64Max, false, 0},
        {"-+5", Typed, Int64Min, Int64Max, false, 0},
        // Nothing around the digits.
        {" 5", Typed, Int64Min, Int64Max, false, 0},
        {"5 ", Typed, Int64Min, Int64Max, false, 0},
        {"\t5", Typed, Int64Min, Int64Max, false, 0},
        {"5\n", Typed, Int64Min, Int64Max, false, 0},
        {"6 0", Typed, Int64Min, Int64Max, false, 0},
        {"5x", Typed, Int64Min, Int64Max, false, 0},
        {"60fps", Typed, Int64Min, Int64Max, false, 0},
        {"1.0", Typed, Int64Min, Int64Max, false, 0},
        {"1e2", Typed, Int64Min, Int64Max, false, 0},
        {"ten", Typed, Int64Min, Int64Max, false, 0},
        // Leading zeros count for nothing, however many.
        {"007", Written, Int64Min, Int64Max, true, 7},
        {"-007", Written, Int64Min, Int64Max, true, -7},
        {"-0", Written, Int64Min, Int64Max, true, 0},
        {"000000000000000000000000000009223372036854775807", Written, Int64Min, Int64Max, true, Int64Max},
        // Hexadecimal only where the INI cache reads it.
        {"0x10", Typed, Int64Min, Int64Max, false, 0},
        {"0x10", Hex, Int64Min, Int64Max, true, 16},
        {"0X1f", Hex, Int64Min, Int64Max, true, 31},
        {"-0x10", Hex, Int64Min, Int64Max, true, -16},
        {"+0xfF", Hex, Int64Min, Int64Max, true, 255},
        {"0x", Hex, Int64Min, Int64Max, false, 0},
        {"0xG", Hex, Int64Min, Int64Max, false, 0},
        {"0x-1", Hex, Int64Min, Int64Max, false, 0},
        {"0x7FFFFFFFFFFFFFFF", Hex, Int64Min, Int64Max, true, Int64Max},
        {"0x8000000000000000", Hex, Int64Min, Int64Max, false, 0},
        {"-0x8000000000000000", Hex, Int64Min, Int64Max, true, Int64Min},
        {"0x80000000", Hex, Int32Min, Int32Max, false, 0},
        // The limits of each width, -1 / exact / +1.
        {"2147483647", Written, Int32Min, Int32Max, true, Int32Max},
        {"2147483648", Written, Int32Min, Int32Max, false, 0},
        {"-2147483648", Written, Int32Min, Int32Max, true, Int32Min},
        {"-2147483649", Written, Int32Min, Int32Max, false, 0},
        {"9223372036854775806", Written, Int64Min, Int64Max, true, Int64Max - 1},
        {"9223372036854775807", Written, Int64Min, Int64Max, true, Int64Max},
        {"9223372036854775808", Written, Int64Min, Int64Max, false, 0},
        {"-9223372036854775808", Written, Int64Min, Int64Max, true, Int64Min},
        {"-9223372036854775809", Written, Int64Min, Int64Max, false, 0},
        {"18446744073709551616", Written, Int64Min, Int64Max, false, 0}, // 2^64, 0 after a wrap
        {"99999999999999999999", Written, Int64Min, Int64Max, false, 0},
        // A caller's range, -1 / exact / +1 at both ends.
        {"0", Typed, 1, 1000, false, 0},
        {"1", Typed, 1, 1000, true, 1},
        {"1000", Typed, 1, 1000, true, 1000},
        {"1001", Typed, 1, 1000, false, 0},
        {"-1", Typed, 0, 1000, false, 0},
        // Digits are ASCII: not the Arabic-Indic one, nor a character whose low byte is '5' (U+0135).
        {"\xD9\xA1", Typed, Int64Min, Int64Max, false, 0},
        {"\xC4\xB5", Typed, Int64Min, Int64Max, false, 0},
        {"\xEF\xBC\x95", Typed, Int64Min, Int64Max, false, 0}, // fullwidth five
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        // As in the decimal table, no row expects -42, so it marks a variable that was left alone.
        constexpr int64 Untouched = -42;
        int64 FromBytes = Untouched;
        int64 FromText = Untouched;
        // Range and syntax are passed for every row, so nothing here depends on the default
        // arguments the reader may have.
        EXPECT_EQ(FStrictValueParse::Int64(Case.Text, Case.Min, Case.Max, FromBytes, Case.Syntax), Case.bReads);
        EXPECT_EQ(FStrictValueParse::Int64(FString::FromUtf8(Case.Text), Case.Min, Case.Max, FromText, Case.Syntax),
                  Case.bReads);
        EXPECT_EQ(FromBytes, Case.bReads ? Case.Expected : Untouched);
        EXPECT_EQ(FromText, FromBytes);
        // Only rows whose range fits in 32 bits go through Int32 as well, which keeps the two
        // casts of the limits from changing them. That takes in the small caller ranges such as 1
        // to 1000, not just the rows at the 32-bit limits.
        if (Case.Min >= Int32Min && Case.Max <= Int32Max)
        {
            int32 Narrow = -42;
            EXPECT_EQ(FStrictValueParse::Int32(FString::FromUtf8(Case.Text), int32(Case.Min), int32(Case.Max), Narrow,
                                               Case.Syntax),
                      Case.bReads);
            // Narrow is widened to int64 for the comparison, so a value cut down on the way would
            // show up as a difference.
            EXPECT_EQ(Narrow, Case.bReads ? Case.Expected : Untouched);
        }
    }
}

TEST(StrictValueParseTest, DecimalsAreFinitePlainNumbersInRange)
{
    // Runs under whatever numeric locale the process has at this point; the next test repeats the
    // table with a decimal comma in force.
    ExpectDecimals();
}

// strtod and printf follow the process locale; a reader that did would refuse "1.5" and take "1,5" here.
TEST(StrictValueParseTest, DecimalsReadTheSameUnderADecimalCommaLocale)
{
    // Must be a named variable: a temporary would be destroyed at the end of this statement,
    // before the table is read.
    const FScopedLocale German("de_DE.UTF-8");
    // Without the switch the table would pass and say nothing about the comma, so the test is
    // reported as skipped instead.
    if (!German.IsSwitched())
    {
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (see locale -a; Scripts/install-dependencies "
                        "generates it)";
    }
    // The rows "1.5" and "1,5" matter most here: the first must still read as 1.5 and the second
    // must still be refused.
    ExpectDecimals();
}

// The readers of values beside the console's boolean: where they agree, and the strict reader's
// refusals where the console helper still answers.
TEST(StrictValueParseTest, BooleansAgreeWithTheConsoleWhereverTheStrictReaderAnswers)
{
    // The words are matched without regard to case. The console helper counts nonzero numbers as
    // true, so it answers true for "2", "-1", "0.5" and even "2x", all of which the strict reader
    // refuses. For "maybe" and the empty text the helper falls back to false.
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
        // Starting from the opposite of the expected answer exposes both mistakes. For "true" it
        // starts false, so a reader that forgets to write is caught; for "2" it also starts false
        // and must stay so, so a refusal that writes the helper's answer is caught.
        bool bValue = !Case.bExpected;
        EXPECT_EQ(FStrictValueParse::Bool(FString(Case.Text), bValue), Case.bStrictReads)
            << FString(Case.Text).ToUtf8().Get();
        EXPECT_EQ(bValue, Case.bStrictReads ? Case.bExpected : !Case.bExpected) << "untouched when not read";
        // The helper returns its answer directly and has no way to report a refusal: "maybe" and
        // "off" both give false, and only the strict reader tells them apart.
        EXPECT_EQ(FToBoolHelper::FromCStringWide(Case.Text), Case.bExpected) << FString(Case.Text).ToUtf8().Get();
    }
}
