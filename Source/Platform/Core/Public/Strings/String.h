// FString: counted UTF-16 text with a terminator, storage from FMemory so any library may free it.
//
//   FString Line = FString::Printf(TEXT("%s played %d minutes"), *Name, Minutes);
//   Line += TEXT("\n");
//   std::fputs(Line.ToUtf8().Get(), stdout);
//
// Empty text allocates nothing and operator* still answers TEXT(""); a copy of non-empty text
// allocates exactly once; a move never allocates. Text may hold any code units, including 0 and
// lone surrogates; Len() counts code units. Letter-case folding is ASCII only. Searches and
// comparisons are case-sensitive unless an ESearchCase says otherwise. Positions and counts given
// to Left, Mid, Right are clamped to the text, never out of bounds; operator[] is checked.
#pragma once

#include "CoreTypes.h"
#include "Misc/AssertionMacros.h"
#include "Strings/Char.h"
#include "Strings/FormatArg.h"
#include "Strings/SearchCase.h"
#include "Strings/Utf8String.h"

#include <utility>

class FString
{
public:
    FString() = default;
    // Null is empty text.
    FString(const TCHAR* Text);
    // Copies exactly Count code units (terminators included); Text may be null when Count is 0.
    FString(const TCHAR* Text, int32 Count);
    FString(const FString& Other);
    FString(FString&& Other) noexcept
        : Data(std::exchange(Other.Data, nullptr)), Length(std::exchange(Other.Length, 0)),
          Capacity(std::exchange(Other.Capacity, 0))
    {}
    ~FString();

    FString& operator=(const FString& Other);
    FString& operator=(FString&& Other) noexcept;
    FString& operator=(const TCHAR* Text);

    int32 Len() const { return Length; }
    bool IsEmpty() const { return Length == 0; }
    // Never null; valid until this string is changed or destroyed.
    const TCHAR* operator*() const { return Data ? Data : TEXT(""); }

    TCHAR& operator[](int32 Index)
    {
        checkf(Index >= 0 && Index < Length, "FString index %d out of range for length %d", Index, Length);
        return Data[Index];
    }
    const TCHAR& operator[](int32 Index) const
    {
        checkf(Index >= 0 && Index < Length, "FString index %d out of range for length %d", Index, Length);
        return Data[Index];
    }

    bool Equals(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
    // Negative, zero or positive as this sorts before, with or after Other, by code unit value.
    int32 Compare(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;

    FString& operator+=(const FString& Other) { return Append(Other.Data, Other.Length); }
    FString& operator+=(const TCHAR* Text) { return Append(Text, FCString::Strlen(Text)); }
    FString& operator+=(TCHAR Character) { return AppendChar(Character); }
    // Text may point into this string.
    FString& Append(const TCHAR* Text, int32 Count);
    FString& Append(const FString& Other) { return Append(Other.Data, Other.Length); }
    FString& AppendChar(TCHAR Character);

    FString Left(int32 Count) const { return Mid(0, Count); }
    FString Right(int32 Count) const;
    FString Mid(int32 Start, int32 Count = 0x7fffffff) const;

    bool StartsWith(const TCHAR* Prefix, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
    bool StartsWith(const FString& Prefix, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
    bool EndsWith(const TCHAR* Suffix, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
    bool EndsWith(const FString& Suffix, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;

    // Index of the first occurrence at or after StartPosition, or INDEX_NONE. An empty SubString is
    // found at StartPosition (clamped to the text).
    int32 Find(const TCHAR* SubString, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive,
               int32 StartPosition = 0) const;
    int32 Find(const FString& SubString, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive,
               int32 StartPosition = 0) const;
    bool Contains(const TCHAR* SubString, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const
    {
        return Find(SubString, SearchCase) != INDEX_NONE;
    }
    // Index of the first Character, or INDEX_NONE.
    int32 FindChar(TCHAR Character) const;

    // Without leading and trailing FChar::IsWhitespace characters.
    FString TrimStartAndEnd() const&;
    FString TrimStartAndEnd() &&;
    void TrimStartAndEndInline();
    FString ToLower() const&;
    FString ToLower() &&;
    void ToLowerInline();
    FString ToUpper() const&;
    FString ToUpper() &&;
    void ToUpperInline();

    // Makes room for CharCount code units without further allocation.
    void Reserve(int32 CharCount);
    // Drops the text; frees the buffer unless Slack code units are asked for.
    void Empty(int32 Slack = 0);
    // Drops the text and keeps the buffer.
    void Reset();

    // printf-style formatting into UTF-16, as the C library formats in the C locale, except where
    // this comment says otherwise. Flags "- + space 0 #", width and precision (digits or *), lengths
    // hh h l ll z j t, conversions d i u x X o f F e E g G a A s c p and %%.
    // "%s" takes a const TCHAR* or a const char* read as ASCII, each other byte printing U+FFFD; null
    // prints "(null)", cut by the precision like any text. "%c" takes a code point (one above U+10FFFF
    // prints U+FFFD) and pads by code units. "%p" prints 0x and hex digits, null as 0x0; of the flags
    // only '-' and of the precision nothing applies to it.
    // A floating-point argument of an integer conversion is truncated to an int64, saturating (1e300
    // prints INT64_MAX, NaN prints 0; for u x X o a non-negative value saturates at UINT64_MAX
    // instead), then cut to the length like any integer.
    // A specifier that is unknown, cut off by the end of the format or left without an argument is
    // written as it stands and consumes nothing; a "%s" given a number is written as it stands and
    // consumes that number. Widths and precisions are limited to 4096 (floating point to 350); a '*'
    // argument of any integer type saturates there, and a negative one means '-' for a width and no
    // precision for a precision.
    // The result is built with one allocation of exactly its size.
    template <typename... ArgTypes> static FString Printf(const TCHAR* Format, ArgTypes... Args)
    {
        static_assert((TIsFormatArg<ArgTypes> && ...),
                      "Printf arguments must be numbers, enums or pointers; pass *String for %s");
        if constexpr (sizeof...(Args) == 0)
        {
            return PrintfImpl(Format, nullptr, 0);
        }
        else
        {
            const FFormatArg Packed[] = {FFormatArg(Args)...};
            return PrintfImpl(Format, Packed, static_cast<int32>(sizeof...(Args)));
        }
    }
    // As Printf, appending to this string.
    template <typename... ArgTypes> FString& Appendf(const TCHAR* Format, ArgTypes... Args)
    {
        static_assert((TIsFormatArg<ArgTypes> && ...),
                      "Appendf arguments must be numbers, enums or pointers; pass *String for %s");
        if constexpr (sizeof...(Args) == 0)
        {
            return AppendfImpl(Format, nullptr, 0);
        }
        else
        {
            const FFormatArg Packed[] = {FFormatArg(Args)...};
            return AppendfImpl(Format, Packed, static_cast<int32>(sizeof...(Args)));
        }
    }
    static FString PrintfImpl(const TCHAR* Format, const FFormatArg* Args, int32 NumArgs);
    FString& AppendfImpl(const TCHAR* Format, const FFormatArg* Args, int32 NumArgs);

    // Decodes UTF-8; Count -1 reads up to a terminator. Every ill-formed sequence (overlong form,
    // encoded surrogate, value above U+10FFFF, truncated sequence, stray continuation byte) becomes
    // one U+FFFD per maximal ill-formed subpart. Never reads past Count bytes.
    static FString FromUtf8(const char* Bytes, int32 Count = -1);
    // Encodes as UTF-8; a lone surrogate becomes U+FFFD.
    FUtf8String ToUtf8() const;

private:
    void MapCharsInline(TCHAR (*Map)(TCHAR));
    // Ensures room for MinLength code units plus the terminator; grows geometrically when asked.
    void Grow(int32 MinLength, bool bGeometric);
    // Replaces the text; Text must not point into this string.
    void AssignExact(const TCHAR* Text, int32 Count);

    TCHAR* Data = nullptr;
    int32 Length = 0;
    int32 Capacity = 0; // code units allocated, terminator included; 0 when Data is null
};

bool operator==(const FString& A, const FString& B);
bool operator==(const FString& A, const TCHAR* B);
inline bool operator==(const TCHAR* A, const FString& B)
{
    return B == A;
}
inline bool operator!=(const FString& A, const FString& B)
{
    return !(A == B);
}
inline bool operator!=(const FString& A, const TCHAR* B)
{
    return !(A == B);
}
inline bool operator!=(const TCHAR* A, const FString& B)
{
    return !(B == A);
}
// Case-sensitive order by code unit value, for sorting.
inline bool operator<(const FString& A, const FString& B)
{
    return A.Compare(B) < 0;
}

FString operator+(const FString& A, const FString& B);
FString operator+(FString&& A, const FString& B);
FString operator+(const FString& A, const TCHAR* B);
FString operator+(FString&& A, const TCHAR* B);
FString operator+(const TCHAR* A, const FString& B);

// Case-sensitive; equal strings hash equal whatever their capacity.
uint32 GetTypeHash(const FString& String);
