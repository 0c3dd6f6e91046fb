/*
 * Implements an owning string of code units over one heap block. Length counts the text without
 * its terminator and Capacity counts the block with it, so text fits only while its length is
 * below Capacity. Appending goes through Grow, which adds slack, while copy assignment goes
 * through AssignExact, which allocates just enough. Searches and comparisons share the range
 * helpers at the top, which rely on explicit lengths and do not stop at a zero. Methods that may
 * be handed a pointer into their own block treat that case separately.
 */
#include "Strings/String.h"

#include "HAL/Memory.h"
#include "HAL/MemoryInternal.h"

#include <cstring>

namespace
{
// One more than this is 0x7fffffff, the largest int32.
constexpr int32 MaxLength = 0x7ffffffe; // leaves room for the terminator in an int32 capacity

// Capacity includes the terminator. The block comes back unfilled, so the caller writes both text
// and terminator.
TCHAR* AllocateChars(int32 Capacity)
{
    return static_cast<TCHAR*>(FMemory::Malloc(SIZE_T(Capacity) * sizeof(TCHAR)));
}

// Both ranges must hold Count units, so callers compare lengths first. Case is folded one code
// unit at a time.
bool RangeEquals(const TCHAR* A, const TCHAR* B, int32 Count, ESearchCase::Type SearchCase)
{
    if (SearchCase == ESearchCase::CaseSensitive)
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            if (A[Index] != B[Index])
            {
                return false;
            }
        }
        return true;
    }
    for (int32 Index = 0; Index < Count; ++Index)
    {
        if (FChar::ToLower(A[Index]) != FChar::ToLower(B[Index]))
        {
            return false;
        }
    }
    return true;
}

// The result counts from the start of Text, not from StartPosition: "bc" in "abcabc" from position
// 2 is found at 4. An empty SubString is found at the start position, held within the text.
int32 FindIn(const TCHAR* Text, int32 TextLen, const TCHAR* SubString, int32 SubLen, ESearchCase::Type SearchCase,
             int32 StartPosition)
{
    if (StartPosition < 0)
    {
        StartPosition = 0;
    }
    if (StartPosition > TextLen)
    {
        return SubLen == 0 ? TextLen : INDEX_NONE;
    }
    if (SubLen == 0)
    {
        return StartPosition;
    }
    // When SubString is longer than Text the bound is negative and the loop does not run.
    for (int32 Index = StartPosition; Index <= TextLen - SubLen; ++Index)
    {
        if (RangeEquals(Text + Index, SubString, SubLen, SearchCase))
        {
            return Index;
        }
    }
    return INDEX_NONE;
}
} // namespace

FString::FString(const TCHAR* Text) : FString(Text, FCString::Strlen(Text)) {}

FString::FString(const TCHAR* Text, int32 Count)
{
    checkf(Count >= 0 && (Text || Count == 0), "FString from %d code units at %p", Count,
           static_cast<const void*>(Text));
    checkf(Count <= MaxLength, "FString of %d code units is too long", Count);
    // An empty text allocates nothing.
    if (Count > 0)
    {
        Data = AllocateChars(Count + 1);
        Capacity = Count + 1;
        Length = Count;
        FMemory::Memcpy(Data, Text, SIZE_T(Count) * sizeof(TCHAR));
        Data[Count] = 0;
    }
}

// Other is valid text already, so the copy skips the checks of the constructor from raw code units
// and goes straight to the allocator and memcpy: it is on the path of every warning a game shows.
FString::FString(const FString& Other)
{
    // Sized by the length, not by Other's Capacity, so slack is not copied. The extra unit brings
    // the terminator along.
    const int32 Count = Other.Length;
    if (Count > 0)
    {
        const SIZE_T Bytes = SIZE_T(Count + 1) * sizeof(TCHAR);
        Capacity = Count + 1;
        Length = Count;
        Data = static_cast<TCHAR*>(FMemoryInternal::Malloc(Bytes));
        // Last, so the copy is the call the constructor ends with.
        std::memcpy(Data, Other.Data, Bytes);
    }
}

FString::~FString()
{
    // Data may have come from FMemory or from FMemoryInternal, so both must work on the same heap.
    FMemoryInternal::Free(Data);
}

FString& FString::operator=(const FString& Other)
{
    if (this != &Other)
    {
        AssignExact(Other.Data, Other.Length);
    }
    return *this;
}

FString& FString::operator=(FString&& Other) noexcept
{
    // Without this test a self-move would free the block and then keep the pointer to it.
    if (this != &Other)
    {
        // The old block goes first, then Other's block is taken over with its slack. Other is left
        // empty with no block, so its destructor cannot free it again.
        FMemory::Free(Data);
        Data = std::exchange(Other.Data, nullptr);
        Length = std::exchange(Other.Length, 0);
        Capacity = std::exchange(Other.Capacity, 0);
    }
    return *this;
}

FString& FString::operator=(const TCHAR* Text)
{
    const int32 Count = FCString::Strlen(Text);
    // Covers assignments such as S = *S + 3. For "abcdef" that moves "def" to the front and sets
    // Length to 3, whereas AssignExact would copy between overlapping ranges.
    if (Data && Text >= Data && Text < Data + Capacity)
    {
        // Text is a tail of this string: move it to the front.
        FMemory::Memmove(Data, Text, SIZE_T(Count) * sizeof(TCHAR));
        Length = Count;
        Data[Length] = 0;
        return *this;
    }
    AssignExact(Text, Count);
    return *this;
}

// Text must not lie in this string's own block, which may be freed before the copy.
void FString::AssignExact(const TCHAR* Text, int32 Count)
{
    // Equality also needs a new block, as the terminator takes one unit: a Capacity of 6 holds 5
    // units of text. A big enough block is reused and never shrunk.
    if (Count >= Capacity)
    {
        // A fresh block of the exact size, not a geometric growth: a copy is usually kept as it is.
        FMemory::Free(Data);
        Data = nullptr;
        Capacity = 0;
        Length = 0;
        if (Count == 0)
        {
            return;
        }
        Data = AllocateChars(Count + 1);
        Capacity = Count + 1;
    }
    FMemory::Memcpy(Data, Text, SIZE_T(Count) * sizeof(TCHAR));
    Length = Count;
    Data[Length] = 0;
}

// Makes room for MinLength units plus the terminator and does nothing if they fit already. Length
// is left alone, but Data may move, so pointers into the block taken earlier are no longer good.
void FString::Grow(int32 MinLength, bool bGeometric)
{
    checkf(MinLength >= 0 && MinLength <= MaxLength, "FString of %d code units is too long", MinLength);
    if (MinLength < Capacity)
    {
        return;
    }
    int64 NewCapacity = int64(MinLength) + 1;
    if (bGeometric)
    {
        // Half as much again plus 8 keeps repeated appends cheap: a Capacity of 10 that needs 11
        // becomes 23. The sum is done in int64 because it can pass the int32 range near the
        // maximum.
        const int64 Grown = int64(Capacity) + int64(Capacity) / 2 + 8;
        NewCapacity = NewCapacity > Grown ? NewCapacity : Grown;
        NewCapacity = NewCapacity > int64(MaxLength) + 1 ? int64(MaxLength) + 1 : NewCapacity;
    }
    Data = static_cast<TCHAR*>(FMemory::Realloc(Data, SIZE_T(NewCapacity) * sizeof(TCHAR)));
    Capacity = static_cast<int32>(NewCapacity);
}

FString& FString::Append(const TCHAR* Text, int32 Count)
{
    checkf(Count >= 0 && (Text || Count == 0), "Append of %d code units at %p", Count, static_cast<const void*>(Text));
    if (Count == 0)
    {
        return *this;
    }
    // Compares against the room left, since Length + Count could overflow an int32.
    checkf(Count <= MaxLength - Length, "FString of %d + %d code units is too long", Length, Count);
    // The source may lie in our own buffer, which Grow can move.
    const bool bAliased = Data && Text >= Data && Text < Data + Capacity;
    // The offset has to be taken before Grow, while Text still points into a live block.
    const SIZE_T Offset = bAliased ? SIZE_T(Text - Data) : 0;
    Grow(Length + Count, true);
    if (bAliased)
    {
        Text = Data + Offset;
    }
    FMemory::Memmove(Data + Length, Text, SIZE_T(Count) * sizeof(TCHAR));
    Length += Count;
    Data[Length] = 0;
    return *this;
}

FString& FString::AppendChar(TCHAR Character)
{
    checkf(Length < MaxLength, "FString of %d code units is too long", Length);
    Grow(Length + 1, true);
    Data[Length++] = Character;
    Data[Length] = 0;
    return *this;
}

// The length test comes first because RangeEquals reads Length units from both sides.
bool FString::Equals(const FString& Other, ESearchCase::Type SearchCase) const
{
    return Length == Other.Length && RangeEquals(**this, *Other, Length, SearchCase);
}

// Only the sign of the result has a meaning: "a" against "c" gives -2, while "ab" against "abc"
// gives -1 because a prefix sorts first. The order is by code unit, not by any language's
// alphabet.
int32 FString::Compare(const FString& Other, ESearchCase::Type SearchCase) const
{
    const int32 Common = Length < Other.Length ? Length : Other.Length;
    for (int32 Index = 0; Index < Common; ++Index)
    {
        TCHAR A = Data[Index];
        TCHAR B = Other.Data[Index];
        if (SearchCase == ESearchCase::IgnoreCase)
        {
            A = FChar::ToLower(A);
            B = FChar::ToLower(B);
        }
        if (A != B)
        {
            return int32(A) - int32(B);
        }
    }
    return Length < Other.Length ? -1 : (Length > Other.Length ? 1 : 0);
}

// Out-of-range requests are clamped: Mid(3, 10) of "hello" is "lo". A negative Start becomes 0
// without shortening Count.
FString FString::Mid(int32 Start, int32 Count) const
{
    Start = Start < 0 ? 0 : Start;
    if (Start >= Length || Count <= 0)
    {
        return FString();
    }
    // Comparing Count with what remains avoids Start + Count, which could overflow for a large
    // Count.
    const int32 Available = Length - Start;
    return FString(Data + Start, Count < Available ? Count : Available);
}

FString FString::Right(int32 Count) const
{
    if (Count <= 0)
    {
        return FString();
    }
    // For "hello" and a Count of 2 the copy starts at unit 3 and gives "lo".
    return Count >= Length ? *this : FString(Data + Length - Count, Count);
}

bool FString::StartsWith(const TCHAR* Prefix, ESearchCase::Type SearchCase) const
{
    const int32 PrefixLen = FCString::Strlen(Prefix);
    // The length test keeps the comparison inside this string. An empty prefix always matches.
    return PrefixLen <= Length && RangeEquals(**this, Prefix, PrefixLen, SearchCase);
}

bool FString::StartsWith(const FString& Prefix, ESearchCase::Type SearchCase) const
{
    return Prefix.Length <= Length && RangeEquals(**this, *Prefix, Prefix.Length, SearchCase);
}

bool FString::EndsWith(const TCHAR* Suffix, ESearchCase::Type SearchCase) const
{
    const int32 SuffixLen = FCString::Strlen(Suffix);
    // Lengths are tested first, or the start of the compared range could fall before the text.
    return SuffixLen <= Length && RangeEquals(**this + Length - SuffixLen, Suffix, SuffixLen, SearchCase);
}

bool FString::EndsWith(const FString& Suffix, ESearchCase::Type SearchCase) const
{
    return Suffix.Length <= Length && RangeEquals(**this + Length - Suffix.Length, *Suffix, Suffix.Length, SearchCase);
}

int32 FString::Find(const TCHAR* SubString, ESearchCase::Type SearchCase, int32 StartPosition) const
{
    return FindIn(**this, Length, SubString ? SubString : TEXT(""), FCString::Strlen(SubString), SearchCase,
                  StartPosition);
}

int32 FString::Find(const FString& SubString, ESearchCase::Type SearchCase, int32 StartPosition) const
{
    return FindIn(**this, Length, *SubString, SubString.Length, SearchCase, StartPosition);
}

// Matches the exact code unit, without case folding. The terminator is not searched.
int32 FString::FindChar(TCHAR Character) const
{
    for (int32 Index = 0; Index < Length; ++Index)
    {
        if (Data[Index] == Character)
        {
            return Index;
        }
    }
    return INDEX_NONE;
}

void FString::TrimStartAndEndInline()
{
    int32 First = 0;
    while (First < Length && FChar::IsWhitespace(Data[First]))
    {
        ++First;
    }
    int32 End = Length;
    // Stopping at First handles text that is all whitespace: both ends meet at Length and the
    // result is empty.
    while (End > First && FChar::IsWhitespace(Data[End - 1]))
    {
        --End;
    }
    // Besides saving work, this return keeps an empty string that has no block away from the write
    // through Data below.
    if (First == 0 && End == Length)
    {
        return;
    }
    // The ranges can overlap, so this must be a move. For " ab " First is 1 and End is 3, so two
    // units shift down by one. Capacity stays as it was.
    FMemory::Memmove(Data, Data + First, SIZE_T(End - First) * sizeof(TCHAR));
    Length = End - First;
    Data[Length] = 0;
}

FString FString::TrimStartAndEnd() const&
{
    int32 First = 0;
    while (First < Length && FChar::IsWhitespace(Data[First]))
    {
        ++First;
    }
    int32 End = Length;
    while (End > First && FChar::IsWhitespace(Data[End - 1]))
    {
        --End;
    }
    // Copies only the kept range, so the trimmed result takes a single allocation at most.
    return First == 0 && End == Length ? *this : FString(Data + First, End - First);
}

// Called on a temporary, such as the result of Mid, this trims in place and hands the block on
// instead of allocating another.
FString FString::TrimStartAndEnd() &&
{
    TrimStartAndEndInline();
    return std::move(*this);
}

void FString::ToLowerInline()
{
    MapCharsInline(&FChar::ToLower);
}

FString FString::ToLower() const&
{
    // The copy is a temporary, so this picks the && overload below and does not call itself.
    return FString(*this).ToLower();
}

FString FString::ToLower() &&
{
    ToLowerInline();
    return std::move(*this);
}

void FString::ToUpperInline()
{
    MapCharsInline(&FChar::ToUpper);
}

FString FString::ToUpper() const&
{
    return FString(*this).ToUpper();
}

FString FString::ToUpper() &&
{
    ToUpperInline();
    return std::move(*this);
}

// Maps unit by unit and so cannot change the length. The two halves of a surrogate pair reach Map
// separately.
void FString::MapCharsInline(TCHAR (*Map)(TCHAR))
{
    for (int32 Index = 0; Index < Length; ++Index)
    {
        Data[Index] = Map(Data[Index]);
    }
}

// CharCount leaves out the terminator. The request is met without extra slack, and one smaller
// than the present block changes nothing.
void FString::Reserve(int32 CharCount)
{
    checkf(CharCount >= 0, "Reserve of %d code units", CharCount);
    Grow(CharCount, false);
}

void FString::Empty(int32 Slack)
{
    checkf(Slack >= 0, "Empty with slack %d", Slack);
    Length = 0;
    // Only a block of exactly the requested size is kept. A larger one is given back, and a Slack
    // of 0 leaves no block at all.
    if (Slack > 0 && Capacity == Slack + 1)
    {
        Data[0] = 0;
        return;
    }
    FMemory::Free(Data);
    Data = nullptr;
    // Must be cleared before Grow: with an old Capacity of 100 and a Slack of 10, Grow would see
    // enough room and return, leaving Data null.
    Capacity = 0;
    if (Slack > 0)
    {
        Grow(Slack, false);
        Data[0] = 0;
    }
}

// Unlike Empty, this keeps the block whatever its size, which suits a string that is refilled.
void FString::Reset()
{
    Length = 0;
    if (Data)
    {
        Data[0] = 0;
    }
}

bool operator==(const FString& A, const FString& B)
{
    return A.Equals(B, ESearchCase::CaseSensitive);
}

bool operator==(const FString& A, const TCHAR* B)
{
    const TCHAR* Text = *A;
    const int32 Length = A.Len();
    B = B ? B : TEXT("");
    for (int32 Index = 0; Index < Length; ++Index)
    {
        // The second test stops at B's terminator even when A holds a zero at the same place, so B
        // is not read past its end.
        if (Text[Index] != B[Index] || !B[Index])
        {
            return false;
        }
    }
    // All of A matched, so the two are equal only if B ends here as well.
    return B[Length] == 0;
}

FString operator+(const FString& A, const FString& B)
{
    FString Result;
    // Reserving the joined length first means the two appends do not have to reallocate.
    Result.Reserve(A.Len() + B.Len());
    Result.Append(*A, A.Len());
    Result.Append(*B, B.Len());
    return Result;
}

// Appends into A's own block, so a chain such as A + B + C keeps extending one buffer instead of
// copying the text at each step.
FString operator+(FString&& A, const FString& B)
{
    A.Append(*B, B.Len());
    return std::move(A);
}

FString operator+(const FString& A, const TCHAR* B)
{
    // Measured once and used for both the reservation and the append.
    const int32 BLen = FCString::Strlen(B);
    FString Result;
    Result.Reserve(A.Len() + BLen);
    Result.Append(*A, A.Len());
    Result.Append(B, BLen);
    return Result;
}

FString operator+(FString&& A, const TCHAR* B)
{
    A += B;
    return std::move(A);
}

FString operator+(const TCHAR* A, const FString& B)
{
    const int32 ALen = FCString::Strlen(A);
    FString Result;
    Result.Reserve(ALen + B.Len());
    Result.Append(A, ALen);
    Result.Append(*B, B.Len());
    return Result;
}

// Case counts, in step with operator==. A table whose keys are compared with IgnoreCase would need
// another hash, since "A" and "a" differ here.
uint32 GetTypeHash(const FString& String)
{
    // FNV-1a over the code units.
    uint32 Hash = 2166136261u;
    const TCHAR* Text = *String;
    for (int32 Index = 0; Index < String.Len(); ++Index)
    {
        // Mixes in a whole code unit per step, not single bytes, and relies on uint32 wrapping
        // around.
        Hash = (Hash ^ uint32(Text[Index])) * 16777619u;
    }
    return Hash;
}
