/*
 * Compares Strtod with a reference reading of the same text, by value and by the position where
 * reading ended. ExpectReadsAsReference makes one comparison, and the tests feed it generated
 * texts, exact midpoints of neighbouring doubles and texts of a million characters. Only the
 * generated texts also gather which documented differences are needed.
 */
#include "Differential/NumberReference.h"
#include "Differential/NumberTextGenerator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// Returns 1 and reports a failure when the readings differ, otherwise 0, so callers can sum the
// results. Needed gathers one bit per documented difference across calls: start it at zero and
// pass the same variable each time.
int32 ExpectReadsAsReference(const std::u16string& Text, uint32* Needed = nullptr)
{
    const FDoubleReading Ours = ReadStrtodOurs(Text);
    const FStrtodReference Reference = ReadStrtodReference(Text);
    if (Needed)
    {
        // A documented difference is needed when some text it applies to would fail without it.
        for (uint32 Index = 0; Index < sizeof(StrtodDifferences) / sizeof(StrtodDifferences[0]); ++Index)
        {
            const uint32 Bit = 1u << Index;
            // Reads again without this one difference; a reading other than Strtod's shows that
            // the text depends on it.
            if ((Reference.AppliedDifferences & Bit) != 0 && (*Needed & Bit) == 0 &&
                ReadStrtodReference(Text, AllStrtodDifferences & ~Bit).Reading != Ours)
            {
                *Needed |= Bit;
            }
        }
    }
    if (Ours == Reference.Reading)
    {
        return 0;
    }
    // The hexfloat form shows the exact value, since neighbouring doubles can look alike in the
    // default six digits.
    ADD_FAILURE() << DescribeText(Text) << "\n  Strtod:    " << Ours.Value << " (" << std::hexfloat << Ours.Value
                  << std::defaultfloat << ") after " << Ours.End << "\n  reference: " << Reference.Reading.Value << " ("
                  << std::hexfloat << Reference.Reading.Value << std::defaultfloat << ") after "
                  << Reference.Reading.End;
    return 1;
}

// The exact decimal digits of a long double, as "d.ddd...e[+-]x" without trailing zeros in the digits.
std::string ExactDecimal(long double Value)
{
    // The midpoints passed in are multiples of 2^-1075 and need fewer than 800 significant digits,
    // so 1100 places print them unrounded, and the buffer still has room for sign, point and
    // exponent.
    char Printed[1200];
    std::snprintf(Printed, sizeof(Printed), "%.1100Le", Value);
    std::string Text = Printed;
    const size_t Exponent = Text.find('e');
    // Only zeros before the exponent are dropped: "1.500e+00" becomes "1.5e+00", while "2.000e+00"
    // is cut back to its point and loses that too, giving "2e+00".
    const size_t LastDigit = Text.find_last_not_of('0', Exponent - 1);
    return Text.substr(0, Text[LastDigit] == '.' ? LastDigit : LastDigit + 1) + Text.substr(Exponent);
}
} // namespace

TEST(StrtodDifferentialTest, GeneratedTextsMatchStrtod)
{
    FSeededChoices Choices;
    int32 Mismatches = 0;
    uint32 Needed = 0;
    // Stopping at ten mismatches can leave Needed incomplete, so the checks below may then fail as
    // well.
    for (int32 Index = 0; Index < CaseCount(200000) && Mismatches < 10; ++Index)
    {
        Mismatches += ExpectReadsAsReference(MakeNumberText(Choices), &Needed);
    }
    for (uint32 Index = 0; Index < sizeof(StrtodDifferences) / sizeof(StrtodDifferences[0]); ++Index)
    {
        EXPECT_NE(Needed & (1u << Index), 0u)
            << "no generated text needs this documented difference: " << StrtodDifferences[Index].Sentence;
    }
}

// Halfway between two neighbouring doubles, exactly, then a hair above and below, with the decisive
// digit padded far past the digits Strtod keeps.
TEST(StrtodDifferentialTest, HalfwayCasesRoundAsStrtod)
{
    static_assert(LDBL_MANT_DIG >= 54, "the midpoint of two doubles must be a long double");
    FSeededChoices Choices;
    int32 Mismatches = 0;
    for (int32 Index = 0; Index < CaseCount(3000) && Mismatches < 10; ++Index)
    {
        // Clearing the sign bit leaves non-negative values of every magnitude, subnormals
        // included. NaN, infinity and DBL_MAX have no finite neighbour above them and are passed
        // over.
        const uint64 Bits = Choices.Bits() & ~(uint64(1) << 63);
        double Low;
        std::memcpy(&Low, &Bits, sizeof(Low));
        if (!std::isfinite(Low) || Low == DBL_MAX)
        {
            continue;
        }
        // The cast makes this long double arithmetic; in double the midpoint would round onto one
        // of its neighbours.
        const long double Middle = (static_cast<long double>(Low) + std::nextafter(Low, INFINITY)) / 2;
        const std::string Exact = ExactDecimal(Middle);
        const size_t Exponent = Exact.find('e');
        const std::string Digits = Exact.substr(0, Exponent);
        const std::string Padding(size_t(Choices.Below(2000)), '0');
        std::string Below = Digits;
        --Below.back(); // the last digit of the exact expansion is never 0
        // The exact tie, a text above it and a text below it. For digits 1.25 and three zeros of
        // padding these are 1.25000, 1.250001 and 1.240009999.
        for (const std::string& Text :
             {Digits + Padding + Exact.substr(Exponent), Digits + Padding + "1" + Exact.substr(Exponent),
              Below + Padding + "9999" + Exact.substr(Exponent)})
        {
            Mismatches += ExpectReadsAsReference(WidenBytes(Text));
        }
    }
}

// Texts of a million characters and more, whose digits' position and written exponent nearly cancel.
TEST(StrtodDifferentialTest, MillionCharacterTextsMatchStrtod)
{
    const std::string Million(1000000, '0');
    // Worked out, the first three are 1. The 17976931348623157 text is the largest double, and the
    // one ending in 159 overflows. 9007199254740993 is 2^53 + 1, a tie that the extra 1 a million
    // places later breaks upwards. The last two are 1e308 and 1e309, on either side of overflow.
    const std::string Texts[] = {
        "1" + Million + "0e-1000001",
        "0." + Million + "1e1000001",
        "1" + Million + Million + "e-2000000",
        "-0." + Million + "2470328229206232720882e-300",
        "12345678901234567890" + Million + "e-1000010",
        "0.000" + Million + "17976931348623157e1000312",
        "0.000" + Million + "17976931348623159e1000312",
        "9007199254740993" + Million + "e-1000000",
        "9007199254740993" + Million + "1e-1000001",
        "1" + Million + "e-999692",
        "1" + Million + "e-999691",
    };
    for (const std::string& Text : Texts)
    {
        ExpectReadsAsReference(WidenBytes(Text));
    }
    // A million random digits with the point somewhere in them.
    FSeededChoices Choices;
    std::string Random(1000000, '0');
    for (char& Digit : Random)
    {
        Digit = char('0' + Choices.Below(10));
    }
    Random[Choices.Below(Random.size())] = '.';
    // With p digits before the point the value is below 10^(p - 999700), thus at most 10^299.
    // Without the exponent the same digits overflow unless the point falls near the start.
    ExpectReadsAsReference(WidenBytes(Random + "e-999700"));
    ExpectReadsAsReference(WidenBytes(Random));
}
