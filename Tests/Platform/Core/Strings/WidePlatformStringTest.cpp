/*
 * Checks how FGenericWidePlatformString turns wide text into integers and doubles, and where it
 * says the number ended. Tables of inputs drive Strtoi, Strtod and Atof, and a failed row prints
 * its text through Narrow. Separate tests cover what a table row cannot show: null text, lone
 * surrogates, the sign of zero, texts of up to millions of digits, and the process locale. Doubles
 * are mostly compared for exact equality, so the parser has to round to the right neighbour and
 * not merely come close.
 */
#include "Strings/WidePlatformString.h"
#include "Strings/String.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
// Gives failure messages a byte string that a stream can print. The result is a std::string
// because the converted buffer belongs to temporaries that die when the return statement ends.
std::string Narrow(const TCHAR* Text)
{
    return FString(Text).ToUtf8().Get();
}
} // namespace

TEST(WidePlatformStringTest, StrtoiTable)
{
    const struct
    {
        const TCHAR* Input;
        int32 Base;
        int32 Expected;
        // Distance from Input to End in TCHARs. Blanks, sign and prefix count once a number
        // follows them: "  42abc" gives 2 blanks + 2 digits = 4. A "0x" without a hex digit after
        // it is just the number 0, so End stops at offset 1, before the x.
        int32 EndOffset;
    } Cases[] = {
        {TEXT("42"), 10, 42, 2},
        {TEXT("  42abc"), 10, 42, 4},
        {TEXT("\t\r\n+7"), 10, 7, 5},
        {TEXT("-13 "), 10, -13, 3},
        {TEXT("007"), 10, 7, 3},
        {TEXT("12.5"), 10, 12, 2},
        // No digits: the answer is 0 and End stays at Start, blanks and sign included.
        {TEXT(""), 10, 0, 0},
        {TEXT("   "), 10, 0, 0},
        {TEXT("abc"), 10, 0, 0},
        {TEXT("-"), 10, 0, 0},
        {TEXT("+ 5"), 10, 0, 0},
        {TEXT("--5"), 10, 0, 0},
        // Saturation at the int32 limits, -1 / exact / +1, while all digits are consumed.
        {TEXT("2147483646"), 10, 2147483646, 10},
        {TEXT("2147483647"), 10, INT32_MAX, 10},
        {TEXT("2147483648"), 10, INT32_MAX, 10},
        {TEXT("-2147483647"), 10, -2147483647, 11},
        {TEXT("-2147483648"), 10, INT32_MIN, 11},
        {TEXT("-2147483649"), 10, INT32_MIN, 11},
        {TEXT("99999999999999999999999x"), 10, INT32_MAX, 23},
        {TEXT("-99999999999999999999999"), 10, INT32_MIN, 24},
        {TEXT("7fffffff"), 16, INT32_MAX, 8},
        {TEXT("80000000"), 16, INT32_MAX, 8},
        {TEXT("-80000000"), 16, INT32_MIN, 9},
        // Bases and prefixes.
        {TEXT("ff"), 16, 255, 2},
        {TEXT("0x1F"), 16, 31, 4},
        {TEXT("0X1f"), 0, 31, 4},
        {TEXT("-0x10"), 0, -16, 5},
        {TEXT("0x"), 16, 0, 1},
        {TEXT("0xg"), 0, 0, 1},
        {TEXT("0x1F"), 10, 0, 1},
        {TEXT("017"), 0, 15, 3},
        {TEXT("08"), 0, 0, 1},
        {TEXT("0"), 0, 0, 1},
        {TEXT("19"), 0, 19, 2},
        {TEXT("1010"), 2, 10, 4},
        {TEXT("102"), 2, 2, 2},
        {TEXT("zZ"), 36, 35 * 36 + 35, 2},
        {TEXT("z"), 35, 0, 0},
        // Only ASCII digits count.
        {TEXT("\u0661\u0662"), 10, 0, 0},
        {TEXT("\uff11\uff12"), 10, 0, 0},
        {TEXT("4\uff12"), 10, 4, 1},
    };
    for (const auto& Case : Cases)
    {
        TCHAR* End = nullptr;
        EXPECT_EQ(FGenericWidePlatformString::Strtoi(Case.Input, &End, Case.Base), Case.Expected)
            << Narrow(Case.Input) << " base " << Case.Base;
        EXPECT_EQ(End - Case.Input, Case.EndOffset) << Narrow(Case.Input) << " base " << Case.Base;
        // End is optional: passing null must not change the value.
        EXPECT_EQ(FGenericWidePlatformString::Strtoi(Case.Input, nullptr, Case.Base), Case.Expected);
    }
}

TEST(WidePlatformStringTest, StrtoiNullTextReadsAsEmpty)
{
    // End starts at a real address, so finding null afterwards proves that Strtoi wrote to it and
    // did not just leave it alone.
    TCHAR Sentinel = 0;
    TCHAR* End = &Sentinel;
    EXPECT_EQ(FGenericWidePlatformString::Strtoi(nullptr, &End, 10), 0);
    EXPECT_EQ(End, nullptr);
}

TEST(WidePlatformStringTest, StrtoiStopsAtLoneSurrogate)
{
    // Built by hand because a lone surrogate cannot be written in a string literal. The '3' behind
    // it must not be picked up: the result is 12, not 123, and End lands on index 2. The final 0
    // terminates the text.
    const TCHAR Text[] = {TEXT('1'), TEXT('2'), 0xD800, TEXT('3'), 0};
    TCHAR* End = nullptr;
    EXPECT_EQ(FGenericWidePlatformString::Strtoi(Text, &End, 10), 12);
    EXPECT_EQ(End, Text + 2);
}

TEST(WidePlatformStringDeathTest, StrtoiRejectsBadBase)
{
    // 1 and 37 sit just outside the range 2 to 36, and 0, which picks the base from the prefix, is
    // the one exception below it. Each statement dies in a child process, so the test itself runs
    // on.
    EXPECT_DEATH(FGenericWidePlatformString::Strtoi(TEXT("1"), nullptr, 1), "base 1");
    EXPECT_DEATH(FGenericWidePlatformString::Strtoi(TEXT("1"), nullptr, 37), "base 37");
    EXPECT_DEATH(FGenericWidePlatformString::Strtoi(TEXT("1"), nullptr, -2), "base -2");
}

TEST(WidePlatformStringTest, AtofTable)
{
    const struct
    {
        const TCHAR* Input;
        double Expected;
        // Distance from Input to End in TCHARs. "  -2.25e2x" gives 2 blanks + 1 sign + 4 for
        // "2.25" + 2 for "e2" = 9, leaving the x unread.
        int32 EndOffset;
    } Cases[] = {
        {TEXT("0.5"), 0.5, 3},
        {TEXT("90"), 90.0, 2},
        {TEXT("  -2.25e2x"), -225.0, 9},
        {TEXT("\t+.5"), 0.5, 4},
        {TEXT("5."), 5.0, 2},
        {TEXT("0.1"), 0.1, 3},
        {TEXT("1E-2"), 0.01, 4},
        {TEXT("1e+3"), 1000.0, 4},
        {TEXT("12abc"), 12.0, 2},
        {TEXT("1,5"), 1.0, 1},
        {TEXT("0x10"), 0.0, 1},
        {TEXT("00012.50"), 12.5, 8},
        {TEXT("0.000123"), 0.000123, 8},
        // An exponent without digits is not part of the number.
        {TEXT("1e"), 1.0, 1},
        {TEXT("1e+"), 1.0, 1},
        {TEXT("1e-x"), 1.0, 1},
        {TEXT("2E 3"), 2.0, 1},
        // No number at all.
        {TEXT(""), 0.0, 0},
        {TEXT("   "), 0.0, 0},
        {TEXT("."), 0.0, 0},
        {TEXT("-.e1"), 0.0, 0},
        {TEXT("+"), 0.0, 0},
        {TEXT("abc"), 0.0, 0},
        {TEXT("e5"), 0.0, 0},
        // Non-finite words are no number; out-of-range magnitudes saturate or underflow.
        {TEXT("inf"), 0.0, 0},
        {TEXT("-Infinity"), 0.0, 0},
        {TEXT("nan"), 0.0, 0},
        {TEXT("NaN(1)"), 0.0, 0},
        {TEXT("1e308"), 1e308, 5},
        {TEXT("1e309"), DBL_MAX, 5},
        {TEXT("-1e309"), -DBL_MAX, 6},
        {TEXT("1e99999999999999999999"), DBL_MAX, 22},
        {TEXT("4.9406564584124654e-324"), 4.9406564584124654e-324, 23},
        {TEXT("1e-400"), 0.0, 6},
        {TEXT("1e-99999999999999999999"), 0.0, 23},
        {TEXT("1.7976931348623157e308"), DBL_MAX, 22},
    };
    for (const auto& Case : Cases)
    {
        TCHAR* End = nullptr;
        const double Value = FGenericWidePlatformString::Strtod(Case.Input, &End);
        EXPECT_EQ(Value, Case.Expected) << Narrow(Case.Input);
        EXPECT_EQ(End - Case.Input, Case.EndOffset) << Narrow(Case.Input);
        // Atof has no End to report but must agree with Strtod on the value.
        EXPECT_EQ(FGenericWidePlatformString::Atof(Case.Input), Case.Expected) << Narrow(Case.Input);
        // Guards the table as well: an infinity written as Expected would pass the comparisons
        // above but fail here.
        EXPECT_TRUE(std::isfinite(Value)) << Narrow(Case.Input);
    }
}

TEST(WidePlatformStringTest, AtofKeepsTheSignOfZero)
{
    // -0.0 == 0.0 is true, so a plain comparison could not tell the two apart; only the sign bit
    // can.
    EXPECT_TRUE(std::signbit(FGenericWidePlatformString::Atof(TEXT("-0"))));
    EXPECT_TRUE(std::signbit(FGenericWidePlatformString::Atof(TEXT("-0.000e5"))));
    EXPECT_FALSE(std::signbit(FGenericWidePlatformString::Atof(TEXT("0"))));
    EXPECT_EQ(FGenericWidePlatformString::Atof(nullptr), 0.0);
}

TEST(WidePlatformStringTest, AtofReadsVeryLongNumbers)
{
    // 1 followed by 100000 zeros.
    FString Huge(TEXT("1"));
    // After the loop the 1 appended below stands at decimal place 100001, which makes the digits
    // alone worth 1e-100001.
    FString Tiny(TEXT("0."));
    for (int32 Index = 0; Index < 100000; ++Index)
    {
        Huge += TEXT('0');
        Tiny += TEXT('0');
    }
    // 1e100000 is far above the largest double and saturates like the short "1e309" does.
    EXPECT_EQ(FGenericWidePlatformString::Atof(*Huge), DBL_MAX);
    Tiny += TEXT("1e100005"); // 1e-100001 * 1e100005
    TCHAR* End = nullptr;
    EXPECT_DOUBLE_EQ(FGenericWidePlatformString::Strtod(*Tiny, &End), 1e4);
    EXPECT_EQ(End - *Tiny, Tiny.Len());

    // 2^53 + 1 is halfway between two doubles and rounds to even, unless any later digit is non-zero:
    // a digit far past what is kept must still round it up.
    FString Halfway(TEXT("9007199254740993."));
    for (int32 Index = 0; Index < 900; ++Index)
    {
        Halfway += TEXT('0');
    }
    // The exact tie lies between ...992 and ...994, and the even neighbour is the lower one. The
    // digit added next lifts the value just above the tie, so the upper one becomes right.
    EXPECT_EQ(FGenericWidePlatformString::Atof(*Halfway), 9007199254740992.0);
    Halfway += TEXT('1');
    EXPECT_EQ(FGenericWidePlatformString::Atof(*Halfway), 9007199254740994.0);
}

// Regression: the written exponent was capped at a million before the position of the digits was added
// to it, so a text of a million digits or more with an exponent that brings it back was misread.
TEST(WidePlatformStringTest, AtofCapsTheExponentAfterAddingTheDigitsPosition)
{
    // The text is Before, then Zeros times '0', then After. In the second row the digits are worth
    // 1e-1000001 and the exponent 1e1000001 brings them back to 1. Cutting that exponent to
    // 1000000 before adding the position would give 0.1.
    const struct
    {
        const char* Before;
        int32 Zeros;
        const char* After;
        double Expected;
    } Cases[] = {
        {"1", 1000001, "e-1000001", 1.0},    {"0.", 1000000, "1e1000001", 1.0},   {"1", 2000000, "e-2000000", 1.0},
        {"-0.", 3000000, "3e3000001", -3.0}, {"1", 1000000, "e-1000308", 1e-308},
    };
    for (const auto& Case : Cases)
    {
        const std::string Text = Case.Before + std::string(size_t(Case.Zeros), '0') + Case.After;
        const FString Wide = FString::FromUtf8(Text.c_str());
        TCHAR* End = nullptr;
        EXPECT_EQ(FGenericWidePlatformString::Strtod(*Wide, &End), Case.Expected) << Case.After;
        EXPECT_EQ(End, *Wide + Wide.Len());
    }
}

TEST(WidePlatformStringTest, AtofMatchesTheCLibraryOnLongMantissas)
{
    std::string Reference;
    FString Text;
    for (int32 Index = 0; Index < 1500; ++Index)
    {
        // 7 and 10 share no factor, so the digits run through 3, 0, 7, 4, 1, 8, 5, 2, 9, 6 and
        // repeat. No digit is missing and the text is the same on every run.
        const char Digit = static_cast<char>('0' + (Index * 7 + 3) % 10);
        Reference += Digit;
        Text += static_cast<TCHAR>(Digit);
        // Puts the point after 21 digits in both texts, which must stay identical for the
        // comparison to mean anything.
        if (Index == 20)
        {
            Reference += '.';
            Text += TEXT('.');
        }
    }
    // strtod takes '.' as the decimal point only under a locale that uses it, such as the C locale
    // a program starts in. A locale left switched by another test would spoil the reference, not
    // the parser.
    EXPECT_EQ(FGenericWidePlatformString::Atof(*Text), std::strtod(Reference.c_str(), nullptr));
}

TEST(WidePlatformStringTest, AtofIgnoresTheProcessLocale)
{
    const char* Previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the returned string may be overwritten by the setlocale calls below.
    const std::string Saved = Previous ? Previous : "C";
    const char* const CommaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    bool bSwitched = false;
    for (const char* Locale : CommaLocales)
    {
        // A locale that is not installed yields null and leaves the current one in place, so the
        // loop can simply try the next name.
        if (std::setlocale(LC_NUMERIC, Locale))
        {
            bSwitched = true;
            break;
        }
    }
    // Under a decimal comma the C library would read "0.25" as 0 and "1,5" as 1.5, so these two
    // inputs show whether the parser leans on it.
    EXPECT_EQ(FGenericWidePlatformString::Atof(TEXT("0.25")), 0.25);
    EXPECT_EQ(FGenericWidePlatformString::Atof(TEXT("1,5")), 1.0);
    // Restored before the skip below, which returns from the test. The checks above are EXPECT and
    // not ASSERT, so a failure there still reaches this line.
    std::setlocale(LC_NUMERIC, Saved.c_str());
    if (!bSwitched)
    {
        GTEST_SKIP() << "no locale with a decimal comma installed; checked in the C locale only";
    }
}
