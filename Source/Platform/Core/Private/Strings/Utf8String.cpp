// FUtf8String storage and the UTF-8 <-> UTF-16 conversions of FString. Both conversions measure
// first and then write into one block of the exact size.
#include "Strings/Utf8String.h"

#include "HAL/Memory.h"
#include "Misc/AssertionMacros.h"
#include "Strings/String.h"

#include <utility>

namespace
{
constexpr uint32 ReplacementCharacter = 0xFFFD;

// Decodes one code point at Bytes[Position], moving Position past it. An ill-formed sequence
// yields U+FFFD and moves past its maximal subpart only: the longest prefix that could still have
// begun a well-formed sequence. Bytes after Count are never read.
uint32 DecodeOne(const uint8* Bytes, int32 Count, int32& Position)
{
    const uint8 Lead = Bytes[Position++];
    if (Lead < 0x80)
    {
        return Lead;
    }
    int32 Needed;
    uint32 CodePoint;
    uint8 Low = 0x80;  // allowed range of the second byte, which rules out overlong forms,
    uint8 High = 0xBF; // encoded surrogates and values above U+10FFFF
    if (Lead >= 0xC2 && Lead <= 0xDF)
    {
        Needed = 1;
        CodePoint = Lead & 0x1F;
    }
    else if (Lead >= 0xE0 && Lead <= 0xEF)
    {
        Needed = 2;
        CodePoint = Lead & 0x0F;
        // E0 9F BF would spell U+07FF, which fits in two bytes, and ED A0 80 would spell the
        // surrogate U+D800.
        Low = Lead == 0xE0 ? 0xA0 : 0x80;
        High = Lead == 0xED ? 0x9F : 0xBF;
    }
    else if (Lead >= 0xF0 && Lead <= 0xF4)
    {
        Needed = 3;
        CodePoint = Lead & 0x07;
        Low = Lead == 0xF0 ? 0x90 : 0x80;
        High = Lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
    {
        // Continuation bytes with no lead, C0, C1 and F5 to FF end here; only that one byte is
        // consumed.
        return ReplacementCharacter;
    }
    for (int32 Index = 0; Index < Needed; ++Index)
    {
        if (Position >= Count)
        {
            return ReplacementCharacter;
        }
        const uint8 Byte = Bytes[Position];
        if (Byte < Low || Byte > High)
        {
            // The offending byte stays unread because it may start the next sequence: E2 82 41
            // gives U+FFFD, then 'A'.
            return ReplacementCharacter;
        }
        // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
        CodePoint = (CodePoint << 6) | (Byte & 0x3F);
        ++Position;
        // Only the second byte has a narrowed range; later ones may be anything from 80 to BF.
        Low = 0x80;
        High = 0xBF;
    }
    return CodePoint;
}

// Code point at Text[Position] (a lone surrogate counts as U+FFFD), moving Position past it.
uint32 ReadUtf16(const TCHAR* Text, int32 Length, int32& Position)
{
    const uint32 Unit = Text[Position++];
    if (Unit < 0xD800 || Unit > 0xDFFF)
    {
        return Unit;
    }
    // A high surrogate without a trail consumes just itself, so the unit after it is read on its
    // own by the next call.
    if (Unit <= 0xDBFF && Position < Length && Text[Position] >= 0xDC00 && Text[Position] <= 0xDFFF)
    {
        const uint32 Trail = Text[Position++];
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        return 0x10000 + ((Unit - 0xD800) << 10) + (Trail - 0xDC00);
    }
    return ReplacementCharacter;
}

int32 Utf8Length(uint32 CodePoint)
{
    return CodePoint < 0x80 ? 1 : (CodePoint < 0x800 ? 2 : (CodePoint < 0x10000 ? 3 : 4));
}
} // namespace

FUtf8String::FUtf8String(const char* Bytes, int32 Count)
{
    checkf(Count >= 0 && (Bytes || Count == 0), "FUtf8String from %d bytes at %p", Count,
           static_cast<const void*>(Bytes));
    // Keeps the length plus its terminator within int32.
    checkf(Count < 0x7fffffff, "FUtf8String of %d bytes is too long", Count);
    if (Count > 0)
    {
        Data = static_cast<char*>(FMemory::Malloc(SIZE_T(Count) + 1));
        FMemory::Memcpy(Data, Bytes, SIZE_T(Count));
        Data[Count] = 0;
        Length = Count;
    }
}

// Passing the stored length keeps embedded zeros. A moved-from Other passes null and 0, which the
// checks accept.
FUtf8String::FUtf8String(const FUtf8String& Other) : FUtf8String(Other.Data, Other.Length) {}

// Other is left null and empty, so the block has a single owner and is freed once.
FUtf8String::FUtf8String(FUtf8String&& Other) noexcept
    : Data(std::exchange(Other.Data, nullptr)), Length(std::exchange(Other.Length, 0))
{}

FUtf8String::~FUtf8String()
{
    FMemory::Free(Data);
}

FUtf8String& FUtf8String::operator=(const FUtf8String& Other)
{
    if (this != &Other)
    {
        // The copy is complete before the move assignment frees the old block.
        FUtf8String Copy(Other);
        *this = std::move(Copy);
    }
    return *this;
}

FUtf8String& FUtf8String::operator=(FUtf8String&& Other) noexcept
{
    // Without this test a self-move would free the block and then store the same pointer again.
    if (this != &Other)
    {
        FMemory::Free(Data);
        Data = std::exchange(Other.Data, nullptr);
        Length = std::exchange(Other.Length, 0);
    }
    return *this;
}

// Takes ownership of Block without copying. It must come from FMemory::Malloc, since the
// destructor hands it to FMemory::Free, and the caller must already have written the terminator at
// Block[Count].
FUtf8String FUtf8String::Adopt(char* Block, int32 Count)
{
    FUtf8String Result;
    Result.Data = Block;
    Result.Length = Count;
    return Result;
}

// A negative Count means the input runs to its first zero byte; with an explicit Count, zero bytes
// are converted like any other. Ill-formed input doesn't fail but shows up as U+FFFD.
FString FString::FromUtf8(const char* Bytes, int32 Count)
{
    if (!Bytes)
    {
        return FString();
    }
    if (Count < 0)
    {
        Count = 0;
        while (Bytes[Count])
        {
            checkf(Count < 0x7ffffffe, "FromUtf8 input is too long");
            ++Count;
        }
    }
    const uint8* Input = reinterpret_cast<const uint8*>(Bytes);

    int64 Units = 0;
    for (int32 Position = 0; Position < Count;)
    {
        // Code points from U+10000 up need a surrogate pair. The writing pass repeats the same
        // decoding, so it produces exactly this many units.
        Units += DecodeOne(Input, Count, Position) >= 0x10000 ? 2 : 1;
    }
    // Every byte gives at most one code unit, so Units <= Count.
    FString Result;
    if (Units == 0)
    {
        return Result;
    }
    // The buffer must have room for the terminator as well, which is written at index Units below.
    Result.Grow(static_cast<int32>(Units), false);
    TCHAR* Out = Result.Data;
    for (int32 Position = 0; Position < Count;)
    {
        const uint32 CodePoint = DecodeOne(Input, Count, Position);
        // The reverse of ReadUtf16: U+1F600 less 0x10000 is 0xF600, whose top ten bits give D83D
        // and low ten bits DE00.
        if (CodePoint >= 0x10000)
        {
            *Out++ = static_cast<TCHAR>(0xD800 + ((CodePoint - 0x10000) >> 10));
            *Out++ = static_cast<TCHAR>(0xDC00 + ((CodePoint - 0x10000) & 0x3FF));
        }
        else
        {
            *Out++ = static_cast<TCHAR>(CodePoint);
        }
    }
    Result.Length = static_cast<int32>(Units);
    Result.Data[Result.Length] = 0;
    return Result;
}

// Lone surrogates come out as the three bytes of U+FFFD, so converting such a string to UTF-8 and
// back doesn't restore it.
FUtf8String FString::ToUtf8() const
{
    // Summed in 64 bits because one code unit can take three bytes, so a string whose Length fits
    // int32 may still need more bytes than int32 can count.
    int64 Bytes = 0;
    for (int32 Position = 0; Position < Length;)
    {
        Bytes += Utf8Length(ReadUtf16(Data, Length, Position));
    }
    checkf(Bytes < 0x7fffffff, "ToUtf8 result of %lld bytes is too long", static_cast<long long>(Bytes));
    if (Bytes == 0)
    {
        return FUtf8String();
    }
    char* Block = static_cast<char*>(FMemory::Malloc(SIZE_T(Bytes) + 1));
    uint8* Out = reinterpret_cast<uint8*>(Block);
    for (int32 Position = 0; Position < Length;)
    {
        const uint32 CodePoint = ReadUtf16(Data, Length, Position);
        // Choosing the branch by the function that measured the text keeps the bytes written equal
        // to Bytes, the size of the block.
        switch (Utf8Length(CodePoint))
        {
        case 1:
            *Out++ = static_cast<uint8>(CodePoint);
            break;
        // U+00E9 becomes C3 A9.
        case 2:
            *Out++ = static_cast<uint8>(0xC0 | (CodePoint >> 6));
            *Out++ = static_cast<uint8>(0x80 | (CodePoint & 0x3F));
            break;
        // U+20AC becomes E2 82 AC.
        case 3:
            *Out++ = static_cast<uint8>(0xE0 | (CodePoint >> 12));
            *Out++ = static_cast<uint8>(0x80 | ((CodePoint >> 6) & 0x3F));
            *Out++ = static_cast<uint8>(0x80 | (CodePoint & 0x3F));
            break;
        // U+1F600 becomes F0 9F 98 80.
        default:
            *Out++ = static_cast<uint8>(0xF0 | (CodePoint >> 18));
            *Out++ = static_cast<uint8>(0x80 | ((CodePoint >> 12) & 0x3F));
            *Out++ = static_cast<uint8>(0x80 | ((CodePoint >> 6) & 0x3F));
            *Out++ = static_cast<uint8>(0x80 | (CodePoint & 0x3F));
            break;
        }
    }
    // The terminator takes the extra byte allocated above and isn't counted in the length given to
    // Adopt.
    Block[Bytes] = 0;
    return FUtf8String::Adopt(Block, static_cast<int32>(Bytes));
}
