#include "Strings/StrictValueParse.h"

#include "Strings/Char.h"

#include <charconv>
#include <limits>
#include <utility>

bool FStrictValueParse::Bool(const FString& Text, bool& Value)
{
    static const TCHAR* const TrueWords[] = {TEXT("true"), TEXT("yes"), TEXT("on"), TEXT("1")};
    static const TCHAR* const FalseWords[] = {TEXT("false"), TEXT("no"), TEXT("off"), TEXT("0")};
    const FString Trimmed = Text.TrimStartAndEnd();
    for (const TCHAR* Word : TrueWords)
    {
        if (Trimmed.Equals(Word, ESearchCase::IgnoreCase))
        {
            Value = true;
            return true;
        }
    }
    for (const TCHAR* Word : FalseWords)
    {
        if (Trimmed.Equals(Word, ESearchCase::IgnoreCase))
        {
            Value = false;
            return true;
        }
    }
    return false;
}

namespace
{
bool ReadInt32(const FString& Text, bool bAllowHex, int32& Value)
{
    const FString Trimmed = Text.TrimStartAndEnd();
    const TCHAR* Cursor = *Trimmed;
    const TCHAR* const End = Cursor + Trimmed.Len();
    bool bNegative = false;
    if (Cursor < End && (*Cursor == TEXT('+') || *Cursor == TEXT('-')))
    {
        bNegative = *Cursor == TEXT('-');
        ++Cursor;
    }
    uint32 Base = 10;
    if (bAllowHex && End - Cursor > 2 && Cursor[0] == TEXT('0') && (Cursor[1] == TEXT('x') || Cursor[1] == TEXT('X')))
    {
        Base = 16;
        Cursor += 2;
    }
    if (Cursor == End)
    {
        return false;
    }
    // Accumulate the magnitude in 64 bits and stop as soon as it cannot fit, so no digit string
    // overflows.
    const uint64 Limit = bNegative ? uint64(std::numeric_limits<int32>::max()) + 1 : std::numeric_limits<int32>::max();
    uint64 Magnitude = 0;
    for (; Cursor < End; ++Cursor)
    {
        uint32 Digit;
        const TCHAR Character = *Cursor;
        if (FChar::IsDigit(Character))
        {
            Digit = Character - TEXT('0');
        }
        else if (Base == 16 && FChar::IsHexDigit(Character))
        {
            Digit = FChar::ToLower(Character) - TEXT('a') + 10;
        }
        else
        {
            return false;
        }
        Magnitude = Magnitude * Base + Digit;
        if (Magnitude > Limit)
        {
            return false;
        }
    }
    Value = bNegative ? static_cast<int32>(-static_cast<int64>(Magnitude)) : static_cast<int32>(Magnitude);
    return true;
}
} // namespace

bool FStrictValueParse::Int32(const FString& Text, int32& Value)
{
    return ReadInt32(Text, true, Value);
}

bool FStrictValueParse::DecimalInt32(const FString& Text, int32& Value)
{
    return ReadInt32(Text, false, Value);
}

bool FStrictValueParse::Double(const FString& Text, double& Value)
{
    const FString Trimmed = Text.TrimStartAndEnd();
    // Numbers are ASCII; copying to bytes lets the locale-free std::from_chars do the reading.
    constexpr int32 MaxChars = 512;
    char Buffer[MaxChars];
    const TCHAR* Source = *Trimmed;
    int32 Length = Trimmed.Len();
    if (Length > 0 && Source[0] == TEXT('+'))
    {
        ++Source;
        --Length;
        if (Length > 0 && (Source[0] == TEXT('-') || Source[0] == TEXT('+')))
        {
            return false;
        }
    }
    if (Length == 0 || Length >= MaxChars)
    {
        return false;
    }
    for (int32 Index = 0; Index < Length; ++Index)
    {
        if (Source[Index] == 0 || Source[Index] > 0x7F)
        {
            return false;
        }
        Buffer[Index] = static_cast<char>(Source[Index]);
    }
    double Parsed = 0.0;
    const std::from_chars_result Result = std::from_chars(Buffer, Buffer + Length, Parsed);
    if (Result.ec != std::errc() || Result.ptr != Buffer + Length)
    {
        return false;
    }
    Value = Parsed;
    return true;
}

bool FStrictValueParse::List(const FString& Text, TArray<FString>& Items)
{
    TArray<FString> Read;
    int32 Start = 0;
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
    Items = std::move(Read);
    return true;
}
