/*
 * Turns a whole text into a bool, an integer, a double or a list of items, and answers false when
 * any part of it does not fit. The integer and double paths take the sign first, then read the
 * digits, then check the inclusive range from Min to Max. Integers go through one template for
 * both character types, while doubles are always read as bytes, so an FString is narrowed on the
 * stack first. The caller's output is written only once everything has passed, so a refused text
 * leaves the old value in place.
 */
#include "Strings/StrictValueParse.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

// The whole text has to be one of the words, in any case. Nothing is trimmed, so " true" is
// refused.
bool FStrictValueParse::Bool(const FString& Text, bool& Value)
{
    static const TCHAR* const TrueWords[] = {TEXT("true"), TEXT("yes"), TEXT("on"), TEXT("1")};
    static const TCHAR* const FalseWords[] = {TEXT("false"), TEXT("no"), TEXT("off"), TEXT("0")};
    for (const TCHAR* Word : TrueWords)
    {
        if (Text.Equals(Word, ESearchCase::IgnoreCase))
        {
            Value = true;
            return true;
        }
    }
    for (const TCHAR* Word : FalseWords)
    {
        if (Text.Equals(Word, ESearchCase::IgnoreCase))
        {
            Value = false;
            return true;
        }
    }
    return false;
}

namespace
{
// The text of one number, UTF-16 or bytes, with the cursor past its sign.
template <typename CharType> struct TNumberText
{
    const CharType* Cursor;
    const CharType* End;
    bool bNegative = false;
};

// False when the syntax does not take the sign in front; a second sign is left for the digits to
// refuse.
template <typename CharType> bool TakeSign(TNumberText<CharType>& Text, ENumberSyntax Syntax)
{
    // A minus is taken in every syntax. Empty text passes here, so the callers test for missing
    // digits themselves.
    if (Text.Cursor < Text.End && *Text.Cursor == CharType('-'))
    {
        Text.bNegative = true;
        ++Text.Cursor;
    }
    else if (Text.Cursor < Text.End && *Text.Cursor == CharType('+'))
    {
        if (Syntax == ENumberSyntax::Written)
        {
            return false;
        }
        ++Text.Cursor;
    }
    return true;
}

// Answers -1 for a character that is no digit in this base, which is also how a second sign, a
// space or a dot gets refused.
template <typename CharType> int32 DigitValue(CharType Character, uint32 Base)
{
    if (Character >= CharType('0') && Character <= CharType('9'))
    {
        return static_cast<int32>(Character - CharType('0'));
    }
    // Setting bit 0x20 folds the capitals onto the small letters: 'F' is 0x46 and becomes 0x66,
    // 'f'.
    const CharType Lower = static_cast<CharType>(Character | 0x20);
    if (Base == 16 && Lower >= CharType('a') && Lower <= CharType('f'))
    {
        return static_cast<int32>(Lower - CharType('a')) + 10;
    }
    return -1;
}

template <typename CharType>
bool ReadInteger(const CharType* Start, SIZE_T Length, int64 Min, int64 Max, ENumberSyntax Syntax, int64& Value)
{
    TNumberText<CharType> Text{Start, Start + Length};
    if (!TakeSign(Text, Syntax))
    {
        return false;
    }
    uint32 Base = 10;
    // More than two characters must remain, so a bare "0x" stays decimal and fails at the 'x'. The
    // sign is already gone, so "-0x10" reads as -16.
    if (Syntax == ENumberSyntax::TypedOrHex && Text.End - Text.Cursor > 2 && Text.Cursor[0] == CharType('0') &&
        (Text.Cursor[1] | 0x20) == CharType('x'))
    {
        Base = 16;
        Text.Cursor += 2;
    }
    // Catches empty text and a lone sign, which would otherwise read as 0.
    if (Text.Cursor == Text.End)
    {
        return false;
    }
    // The magnitude stops growing as soon as it passes what int64 holds, so no digit string overflows.
    const uint64 Limit = uint64(std::numeric_limits<int64>::max()) + (Text.bNegative ? 1 : 0);
    uint64 Magnitude = 0;
    for (; Text.Cursor < Text.End; ++Text.Cursor)
    {
        const int32 Digit = DigitValue(*Text.Cursor, Base);
        // Tests Magnitude * Base + Digit <= Limit without computing a product that could wrap.
        // With Magnitude 922337203685477580 and no minus, a last digit 7 gives a bound of
        // 922337203685477580 and passes, while 8 gives 922337203685477579 and is refused. The test
        // for a negative Digit must come first, because the cast would turn -1 into a huge number.
        if (Digit < 0 || Magnitude > (Limit - uint64(Digit)) / Base)
        {
            return false;
        }
        Magnitude = Magnitude * Base + uint64(Digit);
    }
    // The negation is done unsigned, so a magnitude of 2^63 becomes the smallest int64 without
    // signed overflow.
    const int64 Read = Text.bNegative ? static_cast<int64>(0 - Magnitude) : static_cast<int64>(Magnitude);
    if (Read < Min || Read > Max)
    {
        return false;
    }
    Value = Read;
    return true;
}

// Bytes only: std::from_chars reads the same whatever the process locale.
bool ReadDouble(std::string_view Whole, double Min, double Max, ENumberSyntax Syntax, double& Value)
{
    if (Whole.size() > SIZE_T(FStrictValueParse::MaxDecimalChars))
    {
        return false;
    }
    TNumberText<char> Text{Whole.data(), Whole.data() + Whole.size()};
    // std::from_chars takes a minus of its own, so without this test "--1" would read as 1.
    if (!TakeSign(Text, Syntax) || Text.Cursor == Text.End || *Text.Cursor == '-' || *Text.Cursor == '+')
    {
        return false;
    }
    double Read = 0.0;
    const std::from_chars_result Result = std::from_chars(Text.Cursor, Text.End, Read);
    // The pointer test refuses trailing characters, as in "1.5x". std::from_chars also accepts
    // "inf" and "nan", which the isfinite test turns away.
    if (Result.ec != std::errc() || Result.ptr != Text.End || !std::isfinite(Read))
    {
        return false;
    }
    Read = Text.bNegative ? -Read : Read;
    // Written as a negated "inside" test so that a NaN bound refuses the value too.
    if (!(Read >= Min && Read <= Max))
    {
        return false;
    }
    Value = Read;
    return true;
}
} // namespace

bool FStrictValueParse::Int32(const FString& Text, int32 Min, int32 Max, int32& Value, ENumberSyntax Syntax)
{
    int64 Read = 0;
    // The int32 bounds widen to int64, and the range check against them is what makes the
    // narrowing cast below lossless.
    if (!ReadInteger(*Text, SIZE_T(Text.Len()), Min, Max, Syntax, Read))
    {
        return false;
    }
    Value = static_cast<int32>(Read);
    return true;
}

bool FStrictValueParse::Int64(const FString& Text, int64 Min, int64 Max, int64& Value, ENumberSyntax Syntax)
{
    return ReadInteger(*Text, SIZE_T(Text.Len()), Min, Max, Syntax, Value);
}

bool FStrictValueParse::Int64(std::string_view Text, int64 Min, int64 Max, int64& Value, ENumberSyntax Syntax)
{
    return ReadInteger(Text.data(), Text.size(), Min, Max, Syntax, Value);
}

bool FStrictValueParse::Double(const FString& Text, double Min, double Max, double& Value, ENumberSyntax Syntax)
{
    // Numbers are ASCII: a text with any other character is no number this reads.
    char Bytes[MaxDecimalChars];
    // Must come before the copy, since Bytes holds exactly MaxDecimalChars. No terminator is
    // needed because the view carries the length.
    if (Text.Len() > MaxDecimalChars)
    {
        return false;
    }
    for (int32 Index = 0; Index < Text.Len(); ++Index)
    {
        // Without this test the cast could turn a foreign character into a digit: U+0131 would be
        // cut to 0x31, which is '1'.
        if (Text[Index] == 0 || Text[Index] > 0x7F)
        {
            return false;
        }
        Bytes[Index] = static_cast<char>(Text[Index]);
    }
    return ReadDouble(std::string_view(Bytes, SIZE_T(Text.Len())), Min, Max, Syntax, Value);
}

bool FStrictValueParse::Double(std::string_view Text, double Min, double Max, double& Value, ENumberSyntax Syntax)
{
    return ReadDouble(Text, Min, Max, Syntax, Value);
}

// Splits at commas and trims each item, so "a, b" gives "a" and "b". An empty item refuses the
// whole list, and that covers "", "a,,b" and "a,".
bool FStrictValueParse::List(const FString& Text, TArray<FString>& Items)
{
    TArray<FString> Read;
    int32 Start = 0;
    // Index runs one past the last character, so the end of the text closes the final item as a
    // comma would.
    for (int32 Index = 0; Index <= Text.Len(); ++Index)
    {
        if (Index < Text.Len() && Text[Index] != TEXT(','))
        {
            continue;
        }
        FString Item = Text.Mid(Start, Index - Start).TrimStartAndEnd();
        if (Item.IsEmpty())
        {
            return false;
        }
        Read.Add(std::move(Item));
        Start = Index + 1;
    }
    // Replaces what Items held rather than adding to it.
    Items = std::move(Read);
    return true;
}
