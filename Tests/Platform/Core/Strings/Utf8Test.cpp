/*
 * Checks the conversion between the UTF-16 text of FString and UTF-8 in both directions, along
 * with the FUtf8String that owns the encoded bytes. Well-formed text has to survive the round
 * trip, while malformed input on either side turns into U+FFFD instead of failing. The remaining
 * tests fix the limits of counted input and read the FMemory counters before and after a call to
 * show how much it allocates.
 */
#include "Strings/String.h"
#include "Strings/Utf8String.h"

#include "HAL/Memory.h"
#include "Platform/Core/Strings/StringPrinters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace
{
// Renders bytes for failure messages, since malformed input can't be printed as text: the bytes E2
// and 82 come out as "E2 82 ".
std::string Hex(const char* Bytes, int32 Count)
{
    std::string Out;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        static const char Digits[] = "0123456789ABCDEF";
        // Plain char may be signed. Without the cast a byte such as 0xE2 would be negative, and
        // the shift would give a negative index into Digits.
        const unsigned char Byte = static_cast<unsigned char>(Bytes[Index]);
        Out += Digits[Byte >> 4];
        Out += Digits[Byte & 15];
        Out += ' ';
    }
    return Out;
}
} // namespace

TEST(Utf8Test, RoundTrips)
{
    // The rows sit on both sides of each change in encoded length: U+007F and U+0080, U+07FF and
    // U+0800, U+FFFF and U+10000. The last step also moves from one UTF-16 unit to a surrogate
    // pair.
    const struct
    {
        const TCHAR* Text;
        const char* Utf8;
    } Cases[] = {
        {TEXT(""), ""},
        {TEXT("plain ASCII ~"), "plain ASCII ~"},
        {TEXT("\u007F\u0080"), "\x7F\xC2\x80"},
        {TEXT("caf\u00E9"), "caf\xC3\xA9"},
        {TEXT("\u07FF\u0800"), "\xDF\xBF\xE0\xA0\x80"},
        {TEXT("\u20AC 5"), "\xE2\x82\xAC 5"},
        {TEXT("\uD7FF\uE000\uFFFD\uFFFF"), "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xEF\xBF\xBF"},
        {TEXT("\U00010000"), "\xF0\x90\x80\x80"},
        {TEXT("smile \U0001F600!"), "smile \xF0\x9F\x98\x80!"},
        {TEXT("\U0010FFFF"), "\xF4\x8F\xBF\xBF"},
        {TEXT("\u65E5\u672C\U00020BB7"), "\xE6\x97\xA5\xE6\x9C\xAC\xF0\xA0\xAE\xB7"},
    };
    for (const auto& Case : Cases)
    {
        const FString Text(Case.Text);
        const FUtf8String Encoded = Text.ToUtf8();
        EXPECT_STREQ(Encoded.Get(), Case.Utf8);
        EXPECT_EQ(Encoded.Len(), static_cast<int32>(std::strlen(Case.Utf8)));
        EXPECT_EQ(FString::FromUtf8(Case.Utf8), Text);
        EXPECT_EQ(FString::FromUtf8(Encoded.Get(), Encoded.Len()), Text);
    }
}

TEST(Utf8Test, InvalidInputBecomesReplacementCharacters)
{
    // A sequence cut short gives one replacement for its valid prefix, so F0 9F 98 yields one. A
    // byte that can't continue the sequence ends it and is examined afresh: A0 is not allowed
    // after ED, so ED A0 80 yields three.
    const struct
    {
        const char* Bytes;
        int32 Count;
        const TCHAR* Expected;
    } Cases[] = {
        {"\x80", 1, TEXT("\uFFFD")},                                                   // stray continuation byte
        {"a\xBF\x80z", 4, TEXT("a\uFFFD\uFFFDz")},                                     // each stray byte on its own
        {"\xC0\x80", 2, TEXT("\uFFFD\uFFFD")},                                         // overlong NUL
        {"\xC1\xBF", 2, TEXT("\uFFFD\uFFFD")},                                         // overlong U+007F
        {"\xE0\x80\xAF", 3, TEXT("\uFFFD\uFFFD\uFFFD")},                               // overlong '/' in three bytes
        {"\xE0\x9F\xBF", 3, TEXT("\uFFFD\uFFFD\uFFFD")},                               // overlong U+07FF
        {"\xF0\x8F\xBF\xBF", 4, TEXT("\uFFFD\uFFFD\uFFFD\uFFFD")},                     // overlong U+FFFF
        {"\xED\xA0\x80", 3, TEXT("\uFFFD\uFFFD\uFFFD")},                               // encoded high surrogate
        {"\xED\xBF\xBF", 3, TEXT("\uFFFD\uFFFD\uFFFD")},                               // encoded low surrogate
        {"\xED\xA0\xBD\xED\xB8\x80", 6, TEXT("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD")}, // encoded pair
        {"\xF4\x90\x80\x80", 4, TEXT("\uFFFD\uFFFD\uFFFD\uFFFD")},                     // U+110000
        {"\xF5\x80\x80\x80", 4, TEXT("\uFFFD\uFFFD\uFFFD\uFFFD")},                     // lead byte beyond U+10FFFF
        {"\xFE\xFF", 2, TEXT("\uFFFD\uFFFD")},
        {"\xC3", 1, TEXT("\uFFFD")},     // truncated at the end
        {"\xE2\x82", 2, TEXT("\uFFFD")}, // one replacement for the whole prefix
        {"\xF0\x9F\x98", 3, TEXT("\uFFFD")},
        {"\xE2\x82z", 3, TEXT("\uFFFDz")},                 // cut short by an ASCII byte
        {"\xF0\x9F\x98\xC3\xA9", 5, TEXT("\uFFFD\u00E9")}, // cut short by a new sequence
        {"\xC3\xA9\xA9", 3, TEXT("\u00E9\uFFFD")},
        {"\xE2\x82\xAC", 2, TEXT("\uFFFD")}, // count stops inside a sequence
        {"ok\xF4\x8F\xBF\xBF", 6, TEXT("ok\U0010FFFF")},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(FString::FromUtf8(Case.Bytes, Case.Count), Case.Expected) << Hex(Case.Bytes, Case.Count);
    }
}

TEST(Utf8Test, NeverReadsPastTheCount)
{
    // The buffer is exactly as long as the text; a sanitizer build reports any read beyond it.
    const char Source[] = {'\xF0', '\x9F', '\x98'};
    // A heap block of exactly 3 bytes, without terminator, puts any overrun outside the
    // allocation, where a memory checker can see it.
    char* Exact = static_cast<char*>(FMemory::Malloc(sizeof(Source)));
    std::memcpy(Exact, Source, sizeof(Source));
    for (int32 Count = 0; Count <= 3; ++Count)
    {
        const FString Text = FString::FromUtf8(Exact, Count);
        // Counts 1 to 3 all stop inside the same four-byte sequence, so each gives a single
        // replacement character.
        EXPECT_EQ(Text.Len(), Count == 0 ? 0 : 1);
    }
    FMemory::Free(Exact);
}

TEST(Utf8Test, EmbeddedZerosSurviveCountedConversion)
{
    const char Bytes[] = {'a', 0, 'b'};
    const FString Text = FString::FromUtf8(Bytes, 3);
    EXPECT_EQ(Text.Len(), 3);
    EXPECT_EQ(Text[1], 0);
    EXPECT_EQ(Text.ToUtf8().Len(), 3);
    // Without a count the first zero ends the input, so only "a" is read from the same bytes.
    EXPECT_EQ(FString::FromUtf8(Bytes), TEXT("a"));
}

TEST(Utf8Test, LoneSurrogatesEncodeAsReplacement)
{
    // Count is needed because unused Units are filled with zeros. In the last row the first D800
    // has no partner and is replaced, while the second joins DC00 to form U+10000.
    const struct
    {
        TCHAR Units[3];
        int32 Count;
        const char* Expected;
    } Cases[] = {
        {{0xD800}, 1, "\xEF\xBF\xBD"},
        {{0xDC00}, 1, "\xEF\xBF\xBD"},
        {{0xDC00, 0xD800}, 2, "\xEF\xBF\xBD\xEF\xBF\xBD"}, // reversed pair
        {{0xD800, u'a'},
         2,
         "\xEF\xBF\xBD"
         "a"},
        {{0xD800, 0xD800, 0xDC00}, 3, "\xEF\xBF\xBD\xF0\x90\x80\x80"},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_STREQ(FString(Case.Units, Case.Count).ToUtf8().Get(), Case.Expected);
    }
}

TEST(Utf8Test, NullAndEmptyInputs)
{
    const FMemoryCounters Before = FMemory::GetCounters();
    EXPECT_TRUE(FString::FromUtf8(nullptr).IsEmpty());
    // Null wins over a positive count, and a negative count is treated as nothing to read.
    EXPECT_TRUE(FString::FromUtf8(nullptr, 5).IsEmpty());
    EXPECT_TRUE(FString::FromUtf8("", -1).IsEmpty());
    EXPECT_TRUE(FString::FromUtf8("abc", 0).IsEmpty());
    const FUtf8String Empty = FString().ToUtf8();
    EXPECT_STREQ(Empty.Get(), "");
    EXPECT_EQ(Empty.Len(), 0);
    // Empty is still alive here, so even a live empty result owns no allocated memory.
    EXPECT_EQ(FMemory::GetCounters().Allocations, Before.Allocations);
}

TEST(Utf8Test, ConversionsAllocateExactlyOnce)
{
    const char* Utf8 = "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
    FMemoryCounters Before = FMemory::GetCounters();
    const FString Text = FString::FromUtf8(Utf8);
    // The counters are saved straight after the conversion, so that nothing done by the checks
    // below can enter the difference.
    FMemoryCounters After = FMemory::GetCounters();
    EXPECT_EQ(After.Allocations - Before.Allocations, 1u);
    // Text has 5 units: two characters, a blank and a surrogate pair. With the terminator that is
    // 6 * 2 = 12 bytes, so the buffer is sized exactly, with no slack.
    EXPECT_EQ(After.LiveBytes - Before.LiveBytes, int64(Text.Len() + 1) * 2);
    EXPECT_EQ(Text.Len(), 5);

    Before = FMemory::GetCounters();
    const FUtf8String Bytes = Text.ToUtf8();
    After = FMemory::GetCounters();
    EXPECT_EQ(After.Allocations - Before.Allocations, 1u);
    // Encoded, the same text takes 3 + 3 + 1 + 4 = 11 bytes, plus one for the terminator.
    EXPECT_EQ(After.LiveBytes - Before.LiveBytes, int64(Bytes.Len() + 1));
}

TEST(Utf8Test, OwnerCopiesOnceAndMovesFree)
{
    FUtf8String Original = FString(TEXT("bytes")).ToUtf8();
    FMemoryCounters Before = FMemory::GetCounters();
    FUtf8String Copy(Original);
    EXPECT_EQ(FMemory::GetCounters().Allocations - Before.Allocations, 1u);
    EXPECT_STREQ(Copy.Get(), "bytes");
    EXPECT_NE(Copy.Get(), Original.Get());

    Before = FMemory::GetCounters();
    FUtf8String Moved(std::move(Copy));
    FUtf8String Assigned;
    Assigned = std::move(Moved);
    EXPECT_EQ(FMemory::GetCounters().Allocations, Before.Allocations);
    // A moved-from owner still returns a readable empty string, not null.
    EXPECT_STREQ(Copy.Get(), "");
    EXPECT_STREQ(Moved.Get(), "");
    EXPECT_STREQ(Assigned.Get(), "bytes");

    Assigned = Original;
    const FUtf8String& Alias = Assigned;
    // Both sides are one object, so releasing the old bytes before copying would destroy the
    // source.
    Assigned = Alias; // self-assignment
    EXPECT_STREQ(Assigned.Get(), "bytes");
    const FUtf8String Raw("ab\0c", 4);
    // The explicit count keeps the zero in the middle; measuring the literal would have stopped at
    // 2.
    EXPECT_EQ(Raw.Len(), 4);
    EXPECT_EQ(Raw.Get()[3], 'c');
}
