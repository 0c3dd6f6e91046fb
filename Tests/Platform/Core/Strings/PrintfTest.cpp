/*
 * Checks the text, length and allocation count that FString::Printf and Appendf produce. Table
 * tests build an array of FCase, so their Printf calls run while the array is being initialised;
 * ExpectCases then compares the stored strings with the literals beside them. Other tests look at
 * what a table cannot show, such as the process locale, the length of very wide results and the
 * FMemory counters. The static assertions at the end fix which argument types are accepted at all,
 * so a break there stops the build instead of failing a test.
 */
#include "Strings/String.h"

#include "HAL/Memory.h"
#include "Platform/Core/Strings/StringPrinters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace
{
// A scoped enum does not convert to an integer implicitly, so Printf has to accept it as an
// argument type of its own. The value 2 differs from the position of the enumerator, which shows
// that the stored value is what gets printed.
enum class EColour : uint8
{
    Red = 2,
};

// The negative enumerator forces a signed underlying type. %d must keep that sign and print -7,
// not a large unsigned number.
enum EPlainEnum
{
    PlainValue = -7,
};

// Result owns its formatted string, while Expected points to a literal that outlives the table.
struct FCase
{
    FString Result;
    const TCHAR* Expected;
};

// EXPECT_EQ does not stop the loop, so one run reports every row that differs. The row number
// counts from zero within the table that was passed in.
void ExpectCases(const FCase* Cases, SIZE_T Count)
{
    for (SIZE_T Index = 0; Index < Count; ++Index)
    {
        EXPECT_EQ(Cases[Index].Result, Cases[Index].Expected) << "row " << Index;
    }
}

// The row count comes from sizeof, so the argument must be a real array still in scope; a pointer
// would compile and give a wrong count. Being a macro, it ignores the namespace around it.
#define EXPECT_PRINTF_CASES(Cases) ExpectCases(Cases, sizeof(Cases) / sizeof(Cases[0]))
} // namespace

// The size of a value follows the argument, not the l or ll in the format: %ld with a plain -1
// prints -1, and %d with INT64_MIN prints all its digits. Only h and hh cut the value down, so
// 70000 under %hd becomes 70000 - 65536 = 4464, and 257 under %hhu becomes 1.
TEST(PrintfTest, Integers)
{
    // Signedness comes from the conversion: the 32-bit -1 prints as 4294967295 with %u and
    // ffffffff with %x, without being widened to 64 bits first. A negative star width means left
    // alignment, while a negative star precision counts as none. Zero with precision 0 prints no
    // digits, yet %#.0o still writes its one 0. In %#06x the prefix is part of the width, so 255
    // gives 0x00ff and not 0x0000ff.
    const FCase Cases[] = {
        {FString::Printf(TEXT("%d"), 0), TEXT("0")},
        {FString::Printf(TEXT("%d"), -42), TEXT("-42")},
        {FString::Printf(TEXT("%i"), 42), TEXT("42")},
        {FString::Printf(TEXT("%5d|"), 42), TEXT("   42|")},
        {FString::Printf(TEXT("%-5d|"), 42), TEXT("42   |")},
        {FString::Printf(TEXT("%05d"), -42), TEXT("-0042")},
        {FString::Printf(TEXT("%+d"), 42), TEXT("+42")},
        {FString::Printf(TEXT("%+d"), -42), TEXT("-42")},
        {FString::Printf(TEXT("% d"), 42), TEXT(" 42")},
        {FString::Printf(TEXT("%+ d"), 42), TEXT("+42")},
        {FString::Printf(TEXT("%-05d|"), 42), TEXT("42   |")},
        {FString::Printf(TEXT("%.3d"), 7), TEXT("007")},
        {FString::Printf(TEXT("%6.3d"), -7), TEXT("  -007")},
        {FString::Printf(TEXT("%06.3d"), 7), TEXT("   007")}, // a precision turns zero padding off
        {FString::Printf(TEXT("%.0d|"), 0), TEXT("|")},
        {FString::Printf(TEXT("%*d"), 5, 42), TEXT("   42")},
        {FString::Printf(TEXT("%*d|"), -5, 42), TEXT("42   |")},
        {FString::Printf(TEXT("%.*d"), 4, 42), TEXT("0042")},
        {FString::Printf(TEXT("%.*d"), -1, 42), TEXT("42")},
        {FString::Printf(TEXT("%*.*d"), 6, 3, 5), TEXT("   005")},
        {FString::Printf(TEXT("%u"), 4000000000u), TEXT("4000000000")},
        {FString::Printf(TEXT("%u"), -1), TEXT("4294967295")},
        {FString::Printf(TEXT("%d"), 4294967295u), TEXT("-1")},
        {FString::Printf(TEXT("%x"), 255), TEXT("ff")},
        {FString::Printf(TEXT("%X"), 0xBEEF), TEXT("BEEF")},
        {FString::Printf(TEXT("%#x"), 255), TEXT("0xff")},
        {FString::Printf(TEXT("%#X"), 255), TEXT("0XFF")},
        {FString::Printf(TEXT("%#x"), 0), TEXT("0")},
        {FString::Printf(TEXT("%#06x"), 255), TEXT("0x00ff")},
        {FString::Printf(TEXT("%08x"), 0xABCu), TEXT("00000abc")},
        {FString::Printf(TEXT("%x"), -1), TEXT("ffffffff")},
        {FString::Printf(TEXT("%o"), 8), TEXT("10")},
        {FString::Printf(TEXT("%#o"), 8), TEXT("010")},
        {FString::Printf(TEXT("%#o"), 0), TEXT("0")},
        {FString::Printf(TEXT("%#.0o"), 0), TEXT("0")},
        {FString::Printf(TEXT("%ld"), int64(-5000000000)), TEXT("-5000000000")},
        {FString::Printf(TEXT("%lld"), INT64_MIN), TEXT("-9223372036854775808")},
        {FString::Printf(TEXT("%lld"), INT64_MAX), TEXT("9223372036854775807")},
        {FString::Printf(TEXT("%llu"), UINT64_MAX), TEXT("18446744073709551615")},
        {FString::Printf(TEXT("%llx"), UINT64_MAX), TEXT("ffffffffffffffff")},
        {FString::Printf(TEXT("%llo"), UINT64_MAX), TEXT("1777777777777777777777")},
        {FString::Printf(TEXT("%zu"), SIZE_T(123)), TEXT("123")},
        {FString::Printf(TEXT("%hd"), 70000), TEXT("4464")},
        {FString::Printf(TEXT("%hu"), -1), TEXT("65535")},
        {FString::Printf(TEXT("%hhd"), 255), TEXT("-1")},
        {FString::Printf(TEXT("%hhu"), 257), TEXT("1")},
        {FString::Printf(TEXT("%ld"), -1), TEXT("-1")},
        {FString::Printf(TEXT("%d"), INT64_MIN), TEXT("-9223372036854775808")}, // never cut a 64-bit value
        {FString::Printf(TEXT("%d"), true), TEXT("1")},
        {FString::Printf(TEXT("%d"), EColour::Red), TEXT("2")},
        {FString::Printf(TEXT("%d"), PlainValue), TEXT("-7")},
        {FString::Printf(TEXT("%d"), 3.99), TEXT("3")},
        {FString::Printf(TEXT("%d"), std::nan("")), TEXT("0")},
    };
    EXPECT_PRINTF_CASES(Cases);
}

TEST(PrintfTest, FloatingPoint)
{
    // Held in a variable so that rows can use it with either sign; the case of the conversion
    // letter decides between inf and INF.
    const double Infinity = std::numeric_limits<double>::infinity();
    // Ties go to the even digit, so 2.5 under %.0f gives 2. %g turns to an exponent below 1e-4,
    // which is why 0.0001 stays fixed and 1e-5 does not. For %010a the zeros go between 0x and the
    // digits: -0x1p+0 has seven characters, so three zeros fill it to ten. An integer argument is
    // converted, so 3 prints as 3.000000. Only the first four characters of 1e300 are compared,
    // because the full text runs to hundreds of digits.
    const FCase Cases[] = {
        {FString::Printf(TEXT("%f"), 1.5), TEXT("1.500000")},
        {FString::Printf(TEXT("%0.2f"), 1.5), TEXT("1.50")},
        {FString::Printf(TEXT("%.2f"), 2.345f), TEXT("2.35")},
        {FString::Printf(TEXT("%.0f"), 2.5), TEXT("2")},
        {FString::Printf(TEXT("%#.0f"), 2.0), TEXT("2.")},
        {FString::Printf(TEXT("%8.3f|"), -3.14159), TEXT("  -3.142|")},
        {FString::Printf(TEXT("%-8.3f|"), 3.14159), TEXT("3.142   |")},
        {FString::Printf(TEXT("%08.3f"), -3.14159), TEXT("-003.142")},
        {FString::Printf(TEXT("%+.1f"), 2.0), TEXT("+2.0")},
        {FString::Printf(TEXT("% .1f"), 2.0), TEXT(" 2.0")},
        {FString::Printf(TEXT("%*.*f"), 7, 2, 1.0), TEXT("   1.00")},
        {FString::Printf(TEXT("%f"), 3), TEXT("3.000000")},
        {FString::Printf(TEXT("%e"), 12345.678), TEXT("1.234568e+04")},
        {FString::Printf(TEXT("%.2E"), 0.000123), TEXT("1.23E-04")},
        {FString::Printf(TEXT("%g"), 0.0001), TEXT("0.0001")},
        {FString::Printf(TEXT("%g"), 1e-5), TEXT("1e-05")},
        {FString::Printf(TEXT("%G"), 1e20), TEXT("1E+20")},
        {FString::Printf(TEXT("%g"), 100.0), TEXT("100")},
        {FString::Printf(TEXT("%#g"), 100.0), TEXT("100.000")},
        {FString::Printf(TEXT("%f"), Infinity), TEXT("inf")},
        {FString::Printf(TEXT("%F"), -Infinity), TEXT("-INF")},
        {FString::Printf(TEXT("%06f"), Infinity), TEXT("   inf")}, // zero padding is for numbers only
        {FString::Printf(TEXT("%f"), std::nan("")), TEXT("nan")},
        {FString::Printf(TEXT("%a"), 1.0), TEXT("0x1p+0")},
        {FString::Printf(TEXT("%010a"), -1.0), TEXT("-0x0001p+0")},
        {FString::Printf(TEXT("%.1f"), 1e300).Left(4), TEXT("1000")},
    };
    EXPECT_PRINTF_CASES(Cases);
    // The widest double in fixed notation, at the largest precision, still fits.
    const FString Widest = FString::Printf(TEXT("%.400f"), -1.7976931348623157e308);
    // One sign, 309 integer digits, the point and 350 decimals. The format asks for 400 decimals,
    // so this also fixes the cap on floating-point precision at 350; integer precision has a far
    // higher limit, tested in WidthsAreLimited.
    EXPECT_EQ(Widest.Len(), 1 + 309 + 1 + 350);
}

TEST(PrintfTest, DecimalPointIgnoresTheProcessLocale)
{
    // A null locale name asks for the current setting without changing it. The answer is copied
    // because a later setlocale call may overwrite the buffer it points to.
    const std::string Saved = std::setlocale(LC_NUMERIC, nullptr);
    bool bSwitched = false;
    // Installed locales and the spelling of their names differ between systems, so the first name
    // that setlocale accepts is used. All four stand for languages that write a decimal comma.
    for (const char* Locale : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    {
        if (std::setlocale(LC_NUMERIC, Locale))
        {
            bSwitched = true;
            break;
        }
    }
    // Formatted while the comma locale is active, with one conversion each for %f, %g and %e, as
    // any of them could pick up the comma.
    const FString Fixed = FString::Printf(TEXT("%.2f %g %e"), 1.5, 0.25, 2.5);
    // The setting belongs to the whole process, so it is put back before anything is compared and
    // later tests do not inherit the comma.
    std::setlocale(LC_NUMERIC, Saved.c_str());
    EXPECT_EQ(Fixed, TEXT("1.50 0.25 2.500000e+00"));
    if (!bSwitched)
    {
        // The comparison above has already run by now, so a machine without such a locale still
        // checks the text and the skip only records the narrower coverage.
        GTEST_SKIP() << "no locale with a decimal comma installed; checked in the C locale only";
    }
}

TEST(PrintfTest, TextAndCharacters)
{
    const TCHAR* Name = TEXT("abc");
    const FCase Cases[] = {
        {FString::Printf(TEXT("%s"), Name), TEXT("abc")},
        {FString::Printf(TEXT("[%5s]"), Name), TEXT("[  abc]")},
        {FString::Printf(TEXT("[%-5s|"), Name), TEXT("[abc  |")},
        {FString::Printf(TEXT("%.2s"), Name), TEXT("ab")},
        {FString::Printf(TEXT("%.3s"), TEXT("abcdef")), TEXT("abc")},
        {FString::Printf(TEXT("%.10s"), Name), TEXT("abc")},
        {FString::Printf(TEXT("%*s|"), -4, Name), TEXT("abc |")},
        {FString::Printf(TEXT("%.*s"), 1, Name), TEXT("a")},
        {FString::Printf(TEXT("%s"), static_cast<const TCHAR*>(nullptr)), TEXT("(null)")},
        {FString::Printf(TEXT("%s"), nullptr), TEXT("(null)")},
        {FString::Printf(TEXT("%8s"), nullptr), TEXT("  (null)")},
        {FString::Printf(TEXT("%s"), TEXT("\u00E9\U0001F600")), TEXT("\u00E9\U0001F600")},
        {FString::Printf(TEXT("%s|%s"), TEXT(""), TEXT("x")), TEXT("|x")},
        {FString::Printf(TEXT("%s"), "ascii \xC3\xA9"), TEXT("ascii \uFFFD\uFFFD")},
        {FString::Printf(TEXT("%c%c"), TEXT('o'), 'k'), TEXT("ok")},
        {FString::Printf(TEXT("%3c|%-3c|"), u'a', u'b'), TEXT("  a|b  |")},
        {FString::Printf(TEXT("%c"), 0x1F600), TEXT("\U0001F600")},
        {FString::Printf(TEXT("%c"), 0x110000), TEXT("\uFFFD")},
        {FString::Printf(TEXT("%ls"), Name), TEXT("abc")},
        {FString::Printf(TEXT("100%%")), TEXT("100%")},
        {FString::Printf(TEXT("%%d"), 5), TEXT("%d")},
        {FString::Printf(TEXT("no specifiers")), TEXT("no specifiers")},
        {FString::Printf(TEXT("")), TEXT("")},
        {FString::Printf(nullptr), TEXT("")},
    };
    EXPECT_PRINTF_CASES(Cases);
}

TEST(PrintfTest, Pointers)
{
    int32 Value = 0;
    // The address changes from run to run, so the expected text is built with %llx, which the
    // Integers test checks against fixed literals.
    const FString Expected =
        FString(TEXT("0x")) + FString::Printf(TEXT("%llx"), static_cast<uint64>(reinterpret_cast<uintptr_t>(&Value)));
    EXPECT_EQ(FString::Printf(TEXT("%p"), &Value), Expected);
    // Null is written as a plain zero address, whereas some C libraries print a word such as
    // (nil).
    EXPECT_EQ(FString::Printf(TEXT("%p"), nullptr), TEXT("0x0"));
    EXPECT_EQ(FString::Printf(TEXT("%6p|%-6p|"), nullptr, nullptr), TEXT("   0x0|0x0   |"));
}

// A specifier that cannot be carried out is copied to the output as it was written, flags, width
// and length included, and formatting goes on after it.
TEST(PrintfTest, BadSpecifiersAreWrittenLiterally)
{
    // What happens to the argument depends on the failure. An unknown letter takes none, so in "%q
    // %d" the 5 goes to %d; a known letter given the wrong kind uses its argument up, so "%s %d"
    // with 5 and 6 prints "%s 6". %n counts as unknown and never stores through a pointer. In
    // "%*d" with only 5, the star takes the 5 and no value is left, so the specifier is shown as
    // it stands.
    const FCase Cases[] = {
        {FString::Printf(TEXT("%q %d"), 5), TEXT("%q 5")},
        {FString::Printf(TEXT("%5q"), 5), TEXT("%5q")},
        {FString::Printf(TEXT("%-#12.3lq|%d"), 1), TEXT("%-#12.3lq|1")},
        {FString::Printf(TEXT("%n|%d"), 1), TEXT("%n|1")},
        {FString::Printf(TEXT("end %"), 1), TEXT("end %")},
        {FString::Printf(TEXT("end %5"), 1), TEXT("end %5")},
        {FString::Printf(TEXT("end %ll"), 1), TEXT("end %ll")},
        {FString::Printf(TEXT("end %.")), TEXT("end %.")},
        {FString::Printf(TEXT("%*q %d"), 3, 4), TEXT("%*q 3")}, // the unknown one gives its star back
        {FString::Printf(TEXT("%d %d")), TEXT("%d %d")},        // missing arguments
        {FString::Printf(TEXT("%d %d"), 1), TEXT("1 %d")},
        {FString::Printf(TEXT("%*d")), TEXT("%*d")},
        {FString::Printf(TEXT("%*d"), 5), TEXT("%*d")},
        {FString::Printf(TEXT("%*d"), TEXT("x"), 5), TEXT("%*d")},
        {FString::Printf(TEXT("%s %d"), 5, 6), TEXT("%s 6")}, // wrong kind: shown, argument used up
        {FString::Printf(TEXT("%f|%d"), TEXT("x"), 2), TEXT("%f|2")},
        {FString::Printf(TEXT("%c|%d"), 1.5, 2), TEXT("%c|2")},
        {FString::Printf(TEXT("%d"), 1, 2, 3), TEXT("1")}, // extra arguments are ignored
    };
    EXPECT_PRINTF_CASES(Cases);
}

// Width and integer precision both stop at 4096, which keeps a bad format or star argument from
// asking for gigabytes of padding.
TEST(PrintfTest, WidthsAreLimited)
{
    // 99999999999 does not fit in 32 bits, so the limit has to hold while the digits are being
    // read, not after they have wrapped.
    EXPECT_EQ(FString::Printf(TEXT("%99999999999d"), 1).Len(), 4096);
    EXPECT_EQ(FString::Printf(TEXT("%*d"), 0x7fffffff, 1).Len(), 4096);
    // This is the smallest int32, whose positive counterpart does not fit in an int32, so simply
    // negating it to get the left-aligned width would overflow. It is written as a subtraction
    // because 0x80000000 alone is an unsigned literal.
    EXPECT_EQ(FString::Printf(TEXT("%*d"), -0x7fffffff - 1, 1).Len(), 4096);
    EXPECT_EQ(FString::Printf(TEXT("%.99999d"), 1).Len(), 4096);
}

// Regression: a '*' width or precision given as a 64-bit number was cut to 32 bits, so INT64_MAX
// became -1 and the width vanished.
TEST(PrintfTest, StarArgumentsOfSixtyFourBitsSaturate)
{
    // Kept in a variable because both its first characters and its length are checked below.
    const FString LeftAligned = FString::Printf(TEXT("%*d"), INT64_MIN, 7);
    // The results are 4096 characters long, so the rows look only at one end: a space before the 7
    // means right alignment, a space after it means left. UINT64_MAX must count as a huge width
    // and not as -1, which would align left. INT64_MIN as a precision is dropped, whereas as a
    // width it means left alignment at the limit.
    const FCase Cases[] = {
        {FString::Printf(TEXT("%*d"), INT64_MAX, 7).Right(2), TEXT(" 7")},
        {FString::Printf(TEXT("%*d"), UINT64_MAX, 7).Right(2), TEXT(" 7")},
        {FString::Printf(TEXT("%*d"), int64(0x100000005), 7).Right(2), TEXT(" 7")},
        {LeftAligned.Left(2), TEXT("7 ")},
        {FString::Printf(TEXT("%.*d"), INT64_MAX, 7).Left(2), TEXT("00")},
        {FString::Printf(TEXT("%.*d|"), INT64_MIN, 7), TEXT("7|")}, // negative: no precision
    };
    EXPECT_PRINTF_CASES(Cases);
    EXPECT_EQ(FString::Printf(TEXT("%*d"), INT64_MAX, 7).Len(), 4096);
    EXPECT_EQ(LeftAligned.Len(), 4096);
    EXPECT_EQ(FString::Printf(TEXT("%.*d"), INT64_MAX, 7).Len(), 4096);
    // A star also accepts a floating-point argument, and one beyond every integer type ends at the
    // same limit.
    EXPECT_EQ(FString::Printf(TEXT("%*d"), 1e300, 7).Len(), 4096);
}

TEST(PrintfTest, FloatingPointArgumentsOfIntegerConversions)
{
    // The fraction is dropped towards zero, then the value is held to the 64-bit range of the
    // conversion: 1e300 gives INT64_MAX under %d and UINT64_MAX under %u. 1e19 lies above
    // INT64_MAX but fits in 64 unsigned bits, so %x prints it exactly. A negative double wraps at
    // 64 bits, so -1.0 under %u prints 2^64 - 1, unlike the int -1. For %hd, INT64_MAX keeps its
    // low 16 bits, all ones, which read as -1. NaN of either sign becomes 0.
    const FCase Cases[] = {
        {FString::Printf(TEXT("%d"), -3.99), TEXT("-3")},
        {FString::Printf(TEXT("%d"), 1e300), TEXT("9223372036854775807")},
        {FString::Printf(TEXT("%d"), -1e300), TEXT("-9223372036854775808")},
        {FString::Printf(TEXT("%u"), 1e300), TEXT("18446744073709551615")},
        {FString::Printf(TEXT("%x"), 1e19), TEXT("8ac7230489e80000")},
        {FString::Printf(TEXT("%u"), -1.0), TEXT("18446744073709551615")},
        {FString::Printf(TEXT("%hd"), 1e300), TEXT("-1")}, // saturated first, then cut like any integer
        {FString::Printf(TEXT("%d"), -std::nan("")), TEXT("0")},
    };
    EXPECT_PRINTF_CASES(Cases);
}

TEST(PrintfTest, AllocatesExactlyOnce)
{
    // The widths lie just below, at and just above 512, with a short and a long one besides, so
    // the single allocation is shown to hold for small and large results alike.
    const struct
    {
        const TCHAR* Format;
        int32 Width;
    } Cases[] = {{TEXT("%*d"), 3}, {TEXT("%*d"), 511}, {TEXT("%*d"), 512}, {TEXT("%*d"), 513}, {TEXT("%*d"), 4000}};
    for (const auto& Case : Cases)
    {
        // Nothing but the Printf call stands between the two snapshots. Keep assertions and other
        // strings out of this gap, since whatever they allocate through FMemory would be counted
        // too.
        const FMemoryCounters Before = FMemory::GetCounters();
        const FString Result = FString::Printf(Case.Format, Case.Width, 7);
        const FMemoryCounters After = FMemory::GetCounters();
        EXPECT_EQ(Result.Len(), Case.Width);
        EXPECT_EQ(After.Allocations - Before.Allocations, 1u) << Case.Width;
        // The block holds the characters and a terminator at two bytes each, with no spare
        // capacity: width 3 gives (3 + 1) * 2 = 8 bytes. Result must still be alive at the second
        // snapshot for its bytes to count.
        EXPECT_EQ(After.LiveBytes - Before.LiveBytes, int64(Case.Width + 1) * 2) << Case.Width;
        EXPECT_EQ(Result[Case.Width - 1], u'7');
    }
    // An empty result needs no block at all, not even one for the terminator.
    const FMemoryCounters Before = FMemory::GetCounters();
    const FString Empty = FString::Printf(TEXT("%s"), TEXT(""));
    EXPECT_EQ(FMemory::GetCounters().Allocations, Before.Allocations);
}

TEST(PrintfTest, AppendfAppends)
{
    FString Text(TEXT("minutes:"));
    Text.Appendf(TEXT(" %d"), 30);
    Text.Appendf(TEXT(" %s"), TEXT("left"));
    EXPECT_EQ(Text, TEXT("minutes: 30 left"));
    // The 16 characters already there stay in place and the width applies to the new piece alone:
    // 599 spaces and the "!" make 600, for a total of 616.
    Text.Appendf(TEXT("%*s"), 600, TEXT("!"));
    EXPECT_EQ(Text.Len(), 16 + 600);
    EXPECT_TRUE(Text.EndsWith(TEXT(" !")));
}

// Compile-time contract: FString::Printf(TEXT("%s"), SomeFString) does not compile; pass *SomeFString.
static_assert(!TIsFormatArg<FString>);
// One type from each accepted family: text pointer, integer, enum and floating point. A scoped
// enum is listed because it has no implicit conversion that could let it in by accident.
static_assert(TIsFormatArg<const TCHAR*> && TIsFormatArg<int64> && TIsFormatArg<EColour> && TIsFormatArg<double>);
// A function pointer does not convert implicitly to const void*, so it has to be accepted
// separately from object pointers.
static_assert(TIsFormatArg<decltype(nullptr)> && TIsFormatArg<void (*)()>);
