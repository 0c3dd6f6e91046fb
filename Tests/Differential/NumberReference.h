// Strtoi and Strtod compared with the C library's strtoll and strtod in the C locale. The reference
// reads a narrow stand-in of the text (ASCII as it is, every other code unit as '~', which is no digit,
// sign or blank in any base); what the reference reads is then changed by the documented differences.
//
//   const std::u16string Text = MakeNumberText(Choices);   // NumberTextGenerator.h
//   EXPECT_EQ(ReadOurs(Text), ReadReference(Text).Reading);
#pragma once

#include "Differential/DifferentialSupport.h"
#include "Strings/WidePlatformString.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Reads one text through the code under test and through the C library, and gives both results as
// a value plus the number of code units consumed, so that a test can compare them with ==. The
// reference side narrows the text, parses it with strtoll or strtod, and walks a table of
// differences: where an entry's Applies accepts the current reading, its Adjust rewrites it.
// Entries run in table order, and each sees what the earlier ones left. Narrowing gives one byte
// per code unit, which keeps the two End counts comparable.
inline std::string NarrowStandIn(const std::u16string& Text)
{
    std::string Narrow;
    for (const char16_t Unit : Text)
    {
        // A zero unit stays a zero byte, so both readers stop at the same place.
        Narrow += Unit < 0x80 ? char(Unit) : '~';
    }
    return Narrow;
}

// Where the number starts after the blanks and one sign.
inline size_t SkipBlanksAndSign(const std::string& Text)
{
    size_t Position = Text.find_first_not_of(" \t\n\v\f\r");
    // Text of nothing but blanks gives the text's size, a position that compare and substr still
    // accept.
    Position = Position == std::string::npos ? Text.size() : Position;
    // Just one sign is skipped: "  -0x1F" gives 3, and "--5" gives 1, where the second sign ends
    // the number.
    return Position + (Position < Text.size() && (Text[Position] == '+' || Text[Position] == '-') ? 1 : 0);
}

struct FIntegerReading
{
    // Wider than Strtoi's int32, so that a reading beyond that range survives until the saturation
    // entry sees it.
    int64 Value = 0;
    int64 End = 0; // code units read

    bool operator==(const FIntegerReading& Other) const { return Value == Other.Value && End == Other.End; }
};

// On overflow strtoll returns the nearest int64 limit and sets errno. The limit still lies beyond
// int32, so the saturation entry catches it, and errno is put back so that the comparison leaves
// no trace.
inline FIntegerReading ReadStrtoll(const std::string& Text, int32 Base)
{
    char* End = nullptr;
    const int SavedErrno = errno;
    const long long Value = std::strtoll(Text.c_str(), &End, Base);
    errno = SavedErrno;
    return {Value, End - Text.c_str()};
}

struct FStrtoiDifference
{
    const char* Sentence; // of WidePlatformString.h
    bool (*Applies)(const std::string& Text, int32 Base, const FIntegerReading& Reading);
    void (*Adjust)(const std::string& Text, int32 Base, FIntegerReading& Reading);
};

// Every documented way in which Strtoi differs from strtoll, applied in this order.
inline const FStrtoiDifference StrtoiDifferences[] = {
    // Needed only where the C library reads the binary prefix of newer C standards.
    {"Base 0 picks 16 after \"0x\" or \"0X\", 8 after a leading \"0\", else 10",
     [](const std::string& Text, int32 Base, const FIntegerReading&) {
         const size_t Start = SkipBlanksAndSign(Text);
         // Bases 0 and 2 are the ones where the library may take "0b" as a prefix; in base 16
         // "0b1" is simply three digits. A binary digit must follow, since without one the library
         // stops after the 0 by itself.
         return (Base == 0 || Base == 2) && Text.compare(Start, 1, "0") == 0 && Start + 2 < Text.size() &&
                (Text[Start + 1] == 'b' || Text[Start + 1] == 'B') &&
                (Text[Start + 2] == '0' || Text[Start + 2] == '1');
     },
     [](const std::string& Text, int32 Base, FIntegerReading& Reading) {
         // Rereads just the blanks, the sign and the 0, so End still counts them: " -0b11" becomes
         // value 0 with End 3.
         Reading = ReadStrtoll(Text.substr(0, SkipBlanksAndSign(Text) + 1), Base);
     }},
    {"Values beyond the int32 range saturate at INT32_MAX / INT32_MIN while the digits are still consumed",
     [](const std::string&, int32, const FIntegerReading& Reading) {
         return Reading.Value > INT32_MAX || Reading.Value < INT32_MIN;
     },
     [](const std::string&, int32, FIntegerReading& Reading) {
         // End is left alone, because the digits count as consumed: "2147483648" gives INT32_MAX
         // with End 10.
         Reading.Value = Reading.Value > INT32_MAX ? INT32_MAX : INT32_MIN;
     }},
};

inline FIntegerReading ReadStrtoiReference(const std::u16string& Text, int32 Base)
{
    const std::string Narrow = NarrowStandIn(Text);
    FIntegerReading Reading = ReadStrtoll(Narrow, Base);
    for (const FStrtoiDifference& Difference : StrtoiDifferences)
    {
        if (Difference.Applies(Narrow, Base, Reading))
        {
            Difference.Adjust(Narrow, Base, Reading);
        }
    }
    return Reading;
}

// End counts UTF-16 units here and bytes in the reference, which match one to one.
inline FIntegerReading ReadStrtoiOurs(const std::u16string& Text, int32 Base)
{
    TCHAR* End = nullptr;
    const int32 Value = FGenericWidePlatformString::Strtoi(Text.c_str(), &End, Base);
    return {Value, End - Text.c_str()};
}

struct FDoubleReading
{
    double Value = 0.0;
    int64 End = 0;

    // The same bits, so the sign of a zero counts.
    bool operator==(const FDoubleReading& Other) const
    {
        // With == a lost minus sign on zero would pass, and a NaN would differ even from itself.
        return std::memcmp(&Value, &Other.Value, sizeof(Value)) == 0 && End == Other.End;
    }
    bool operator!=(const FDoubleReading& Other) const { return !(*this == Other); }
};

// Overflow returns an infinity, which the last entry of StrtodDifferences turns into a finite
// value. The errno that strtod may set is undone.
inline FDoubleReading ReadStrtod(const std::string& Text)
{
    char* End = nullptr;
    const int SavedErrno = errno;
    const double Value = std::strtod(Text.c_str(), &End);
    errno = SavedErrno;
    return {Value, End - Text.c_str()};
}

struct FStrtodDifference
{
    const char* Sentence; // of WidePlatformString.h
    bool (*Applies)(const std::string& Text, const FDoubleReading& Reading);
    void (*Adjust)(const std::string& Text, FDoubleReading& Reading);
};

// Every documented way in which Strtod differs from strtod, applied in this order.
inline const FStrtodDifference StrtodDifferences[] = {
    {"Reads a decimal floating-point number",
     [](const std::string& Text, const FDoubleReading& Reading) {
         const size_t Start = SkipBlanksAndSign(Text);
         // The End test asks whether the library really went past the 'x'. "0x1p3" is read to End
         // 5 and applies; "0xg" stops at End 1 and needs no change.
         return Text.compare(Start, 1, "0") == 0 && Start + 1 < Text.size() &&
                (Text[Start + 1] == 'x' || Text[Start + 1] == 'X') && Reading.End > int64(Start + 1);
     },
     [](const std::string& Text, FDoubleReading& Reading) {
         // The sign is kept in the reread, so "-0x1p3" becomes -0.0 with End 2.
         Reading = ReadStrtod(Text.substr(0, SkipBlanksAndSign(Text) + 1));
     }},
    {"the words \"inf\", \"infinity\" and \"nan\" are no number here",
     [](const std::string& Text, const FDoubleReading& Reading) {
         const size_t Start = SkipBlanksAndSign(Text);
         // An End beyond Start means something was read there, which also keeps Text[Start] within
         // the text.
         return Reading.End > int64(Start) &&
                (Text[Start] == 'i' || Text[Start] == 'I' || Text[Start] == 'n' || Text[Start] == 'N');
     },
     [](const std::string&, FDoubleReading& Reading) {
         // End 0 is what strtod reports when it finds no number, leading blanks included. Clearing
         // the words before the next entry leaves it only infinities from overflow, such as
         // "1e999".
         Reading = {0.0, 0};
     }},
    {"a magnitude beyond the double range saturates at the largest double of that sign",
     [](const std::string&, const FDoubleReading& Reading) { return std::isinf(Reading.Value); },
     [](const std::string&, FDoubleReading& Reading) { Reading.Value = std::copysign(DBL_MAX, Reading.Value); }},
};

// One bit per table entry, so the mask grows with the table: three entries give 7.
constexpr uint32 AllStrtodDifferences = (1u << (sizeof(StrtodDifferences) / sizeof(StrtodDifferences[0]))) - 1;

struct FStrtodReference
{
    FDoubleReading Reading;
    uint32 AppliedDifferences = 0; // bit N: StrtodDifferences[N]
};

// Clearing a bit of Enabled leaves that difference out. With Enabled 3 the saturation entry is
// skipped, and "1e999" stays infinite.
inline FStrtodReference ReadStrtodReference(const std::u16string& Text, uint32 Enabled = AllStrtodDifferences)
{
    const std::string Narrow = NarrowStandIn(Text);
    FStrtodReference Reference{ReadStrtod(Narrow), 0};
    for (uint32 Index = 0; Index < sizeof(StrtodDifferences) / sizeof(StrtodDifferences[0]); ++Index)
    {
        if ((Enabled >> Index & 1) != 0 && StrtodDifferences[Index].Applies(Narrow, Reference.Reading))
        {
            StrtodDifferences[Index].Adjust(Narrow, Reference.Reading);
            Reference.AppliedDifferences |= 1u << Index;
        }
    }
    return Reference;
}

inline FDoubleReading ReadStrtodOurs(const std::u16string& Text)
{
    TCHAR* End = nullptr;
    const double Value = FGenericWidePlatformString::Strtod(Text.c_str(), &End);
    return {Value, End - Text.c_str()};
}

inline std::string DescribeText(const std::u16string& Text)
{
    std::string Shown;
    for (const char16_t Unit : Text.substr(0, 200))
    {
        char Escaped[16];
        std::snprintf(Escaped, sizeof(Escaped), Unit >= 0x20 && Unit < 0x7F ? "%c" : "\\u%04x", unsigned(Unit));
        Shown += Escaped;
    }
    // Long texts are cut after 200 units, and the full length is added so that the cut is visible.
    return "\"" + Shown + (Text.size() > 200 ? "...\" (" + std::to_string(Text.size()) + " units)" : "\"");
}
