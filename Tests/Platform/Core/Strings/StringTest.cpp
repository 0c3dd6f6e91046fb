/*
 * Exercises FString, then FChar and FCString, through the results, limits and memory use that
 * callers can rely on. Behaviour with many input variants is kept in local tables that a loop runs
 * through both the raw-pointer and the FString forms of a call. Memory claims rest on a probe that
 * remembers the FMemory counters when it is built and later reports the difference. The place
 * where a probe is declared therefore decides what is counted: setup such as Reserve has to come
 * before it, and the operation under test after it.
 */
#include "Strings/String.h"

#include "HAL/Memory.h"
#include "Platform/Core/Strings/StringPrinters.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// Counts FMemory traffic between its construction and each question.
struct FAllocationProbe
{
    // The snapshot is taken by this initializer, so declaring a probe is what starts the
    // measurement. Moving the declaration changes which allocations count.
    FMemoryCounters Start = FMemory::GetCounters();

    uint64 Allocations() const { return FMemory::GetCounters().Allocations - Start.Allocations; }
    uint64 Frees() const { return FMemory::GetCounters().Frees - Start.Frees; }
};

// Copies the bytes into a std::string because the buffer returned by ToUtf8 is a temporary that
// dies at the end of the statement. The copy is made from a plain pointer, so it ends at the first
// zero character.
std::string Narrow(const FString& Text)
{
    return std::string(Text.ToUtf8().Get());
}
} // namespace

TEST(StringTest, EmptyStringAllocatesNothingAndIsNeverNull)
{
    FAllocationProbe Probe;
    {
        FString Default;
        FString FromNull(static_cast<const TCHAR*>(nullptr));
        FString FromEmpty(TEXT(""));
        // The zero count wins over the non-empty source, so this must come out the same as the
        // other empty strings.
        FString FromZeroCount(TEXT("abc"), 0);
        // Default is still checked below, which makes a moved-from string a valid empty one.
        FString Moved(std::move(Default));
        for (const FString* Text : {&Default, &FromNull, &FromEmpty, &FromZeroCount, &Moved})
        {
            // The first star dereferences the loop pointer and the second is FString's own
            // operator that yields the characters. ASSERT rather than EXPECT leaves the test here
            // on null, before the next line reads through the pointer.
            ASSERT_NE(**Text, nullptr);
            EXPECT_EQ((**Text)[0], 0);
            EXPECT_EQ(Text->Len(), 0);
            EXPECT_TRUE(Text->IsEmpty());
        }
        FString Copy(FromEmpty);
        Copy += TEXT("");
        Copy.Append(nullptr, 0);
        EXPECT_TRUE(Copy.IsEmpty());
    }
    // Asked after the inner scope has closed, so the zero covers construction, moving, copying,
    // empty appends and destruction together.
    EXPECT_EQ(Probe.Allocations(), 0u);
}

TEST(StringTest, CopyAllocatesOnceAndMoveNever)
{
    const FString Original(TEXT("play time"));
    {
        FAllocationProbe Probe;
        FString Copy(Original);
        EXPECT_EQ(Probe.Allocations(), 1u);
        EXPECT_EQ(Copy, Original);
        // Equal text at different addresses shows that the copy has its own buffer and doesn't
        // share the original's.
        EXPECT_NE(*Copy, *Original);

        // A second probe starts here so that the one allocation made by the copy is not charged to
        // the moves.
        FAllocationProbe MoveProbe;
        FString Moved(std::move(Copy));
        FString Assigned;
        Assigned = std::move(Moved);
        EXPECT_EQ(MoveProbe.Allocations(), 0u);
        // Reading moved-from objects is deliberate here: FString promises that they are empty, not
        // merely valid.
        EXPECT_TRUE(Copy.IsEmpty());
        EXPECT_TRUE(Moved.IsEmpty());
        EXPECT_EQ(Assigned, TEXT("play time"));
    }
    {
        // Copy-assigning into a buffer that is large enough reuses it.
        FString Target;
        // Room for 32 characters is more than the 9 of "play time", and it is reserved before the
        // probe starts, so the assignment itself has to get by with no allocation.
        Target.Reserve(32);
        FAllocationProbe Probe;
        Target = Original;
        EXPECT_EQ(Probe.Allocations(), 0u);
        EXPECT_EQ(Target, Original);
        // The reference puts the same object on both sides. An assignment that cleared its target
        // before reading the source would lose the text.
        const FString& Alias = Target;
        Target = Alias; // self-assignment
        EXPECT_EQ(Target, Original);
    }
}

TEST(StringTest, ConstructionKeepsEmbeddedZeros)
{
    const TCHAR Raw[] = {u'a', 0, u'b'};
    // Raw has no terminator, so the count is required; a constructor that searched for the end
    // would run off the array.
    const FString Text(Raw, 3);
    EXPECT_EQ(Text.Len(), 3);
    EXPECT_EQ(Text[1], 0);
    EXPECT_EQ(Text[2], u'b');
    // Index 3 lies beyond the source array's contents: this zero is the terminator that the string
    // adds itself.
    EXPECT_EQ((*Text)[3], 0);
    // A comparison that stopped at the first zero would see "a" on both sides and call them equal.
    EXPECT_NE(Text, TEXT("a"));
    EXPECT_FALSE(Text.Equals(FString(TEXT("a"))));
}

TEST(StringTest, EqualityAndComparison)
{
    // Each row gives the expected order with and without case. For "Zeta" and "alpha" the two
    // differ: 'Z' is 90 and 'a' is 97, so the sensitive result is negative, while ignoring case
    // puts z after a and makes it positive.
    const struct
    {
        const TCHAR* A;
        const TCHAR* B;
        int32 Sensitive; // sign of Compare
        int32 Insensitive;
    } Cases[] = {
        {TEXT(""), TEXT(""), 0, 0},
        {TEXT("abc"), TEXT("abc"), 0, 0},
        {TEXT("abc"), TEXT("ABC"), 1, 0},
        {TEXT("abc"), TEXT("abd"), -1, -1},
        {TEXT("ab"), TEXT("abc"), -1, -1},
        {TEXT("abc"), TEXT("ab"), 1, 1},
        {TEXT(""), TEXT("a"), -1, -1},
        {TEXT("Zeta"), TEXT("alpha"), -1, 1},
        {TEXT("\u00C9"), TEXT("\u00E9"), -1, -1}, // folding is ASCII only
    };
    // Only the sign of a comparison is specified, so the magnitude is dropped before comparing
    // with the table.
    auto Sign = [](int32 Value) { return Value < 0 ? -1 : (Value > 0 ? 1 : 0); };
    for (const auto& Case : Cases)
    {
        const FString A(Case.A);
        const FString B(Case.B);
        SCOPED_TRACE(Narrow(A) + " vs " + Narrow(B));
        EXPECT_EQ(Sign(A.Compare(B)), Case.Sensitive);
        EXPECT_EQ(Sign(A.Compare(B, ESearchCase::IgnoreCase)), Case.Insensitive);
        // The operators are checked against the same column as Compare, so equality and ordering
        // can't drift apart from it. The literal is tried on either side as well.
        EXPECT_EQ(A == B, Case.Sensitive == 0);
        EXPECT_EQ(A != B, Case.Sensitive != 0);
        EXPECT_EQ(A == Case.B, Case.Sensitive == 0);
        EXPECT_EQ(Case.A == B, Case.Sensitive == 0);
        EXPECT_EQ(A.Equals(B, ESearchCase::IgnoreCase), Case.Insensitive == 0);
        EXPECT_EQ(A < B, Case.Sensitive < 0);
    }
    // A null pointer compares like an empty string: equal to an empty FString and unequal to
    // anything longer.
    EXPECT_TRUE(FString() == static_cast<const TCHAR*>(nullptr));
    EXPECT_FALSE(FString(TEXT("a")) == static_cast<const TCHAR*>(nullptr));
}

TEST(StringTest, AppendGrowsAndKeepsTerminator)
{
    FString Text;
    Text += TEXT("ab");
    Text += FString(TEXT("cd"));
    Text += u'e';
    Text.AppendChar(u'f');
    // The count cuts the literal to "ghX", which gives 2 + 2 + 1 + 1 + 3 = 9 characters in all.
    Text.Append(TEXT("ghXYZ"), 3);
    EXPECT_EQ(Text, TEXT("abcdefghX"));
    EXPECT_EQ(Text.Len(), 9);
    EXPECT_EQ((*Text)[9], 0);

    // Appending one character at a time does not allocate every time.
    FString Long;
    FAllocationProbe Probe;
    for (int32 Index = 0; Index < 1000; ++Index)
    {
        Long.AppendChar(TCHAR(u'a' + Index % 26));
    }
    EXPECT_EQ(Long.Len(), 1000);
    // The limit leaves the exact growth policy open, yet it fails if the string reallocates for
    // each of the 1000 characters.
    EXPECT_LT(Probe.Allocations(), 30u);
}

TEST(StringTest, AppendFromItselfSurvivesGrowth)
{
    FString Text(TEXT("abc"));
    // The source is the string's own buffer. If growth released the old buffer before the
    // characters were copied, this would read freed memory.
    Text += Text;
    EXPECT_EQ(Text, TEXT("abcabc"));
    for (int32 Round = 0; Round < 6; ++Round)
    {
        // Appends the "bc" at index 1 by raw pointer. Six rounds add 12 characters to the 6
        // already there, giving 18.
        Text.Append(*Text + 1, 2);
    }
    EXPECT_EQ(Text, TEXT("abcabcbcbcbcbcbcbc"));
    // Source and target overlap here: the last 15 of the 18 characters become the whole string.
    Text = *Text + 3;
    EXPECT_EQ(Text, TEXT("abcbcbcbcbcbcbc"));
    Text.Reset();
    Text.Appendf(TEXT("[%s]"), TEXT("x"));
    for (int32 Round = 0; Round < 8; ++Round)
    {
        // Large enough to need the second formatting pass, which must still read the old text.
        Text.Appendf(TEXT("%s%s"), *Text, *Text);
    }
    // Each round appends the text twice to itself and so triples it. Starting from the 3
    // characters of "[x]", eight rounds give 3 * 6561 = 19683.
    EXPECT_EQ(Text.Len(), 19683);
}

TEST(StringTest, Concatenation)
{
    const FString A(TEXT("left"));
    const FString B(TEXT("right"));
    EXPECT_EQ(A + B, TEXT("leftright"));
    EXPECT_EQ(A + TEXT("-"), TEXT("left-"));
    EXPECT_EQ(TEXT("-") + B, TEXT("-right"));
    EXPECT_EQ(FString(TEXT("x")) + B + TEXT("!"), TEXT("xright!"));
    EXPECT_EQ(FString() + FString(), TEXT(""));
    FAllocationProbe Probe;
    const FString Joined = A + B;
    // One allocation for the 9 joined characters means that the result is sized for both operands
    // at once, not copied from the left one and then grown.
    EXPECT_EQ(Probe.Allocations(), 1u);
}

TEST(StringTest, IndexIsChecked)
{
    FString Text(TEXT("ab"));
    Text[1] = u'z';
    EXPECT_EQ(Text, TEXT("az"));
    // Index 2 holds the terminator, which is readable through the raw pointer but refused by the
    // index operator. EXPECT_DEATH runs the statement in a child process, so the test carries on
    // afterwards.
    EXPECT_DEATH(Text[2], "out of range");
    EXPECT_DEATH(Text[-1], "out of range");
    const FString Empty;
    EXPECT_DEATH(Empty[0], "out of range");
}

TEST(StringTest, LeftMidRightAreClamped)
{
    const FString Text(TEXT("abcdef"));
    // The rows fix how Mid clamps. A negative start becomes 0 without shortening the count, so -1
    // with 2 gives "ab", not "a". Rows with 0x7fffffff would overflow int32 if start and count
    // were simply added, for example 2 + 0x7fffffff.
    const struct
    {
        int32 Start;
        int32 Count;
        const TCHAR* Expected;
    } MidCases[] = {
        {0, 0x7fffffff, TEXT("abcdef")},
        {2, 0x7fffffff, TEXT("cdef")},
        {2, 2, TEXT("cd")},
        {5, 1, TEXT("f")},
        {5, 2, TEXT("f")},
        {6, 1, TEXT("")},
        {7, 1, TEXT("")},
        {-1, 2, TEXT("ab")},
        {0, -1, TEXT("")},
        {3, 0, TEXT("")},
        {-0x7fffffff - 1, 0x7fffffff, TEXT("abcdef")},
        {0x7fffffff, 0x7fffffff, TEXT("")},
    };
    for (const auto& Case : MidCases)
    {
        EXPECT_EQ(Text.Mid(Case.Start, Case.Count), Case.Expected) << Case.Start << "," << Case.Count;
    }
    // A negative count gives an empty string and one beyond the length of 6 gives the whole text,
    // at either end.
    const struct
    {
        int32 Count;
        const TCHAR* Left;
        const TCHAR* Right;
    } EdgeCases[] = {
        {-1, TEXT(""), TEXT("")},
        {0, TEXT(""), TEXT("")},
        {1, TEXT("a"), TEXT("f")},
        {5, TEXT("abcde"), TEXT("bcdef")},
        {6, TEXT("abcdef"), TEXT("abcdef")},
        {7, TEXT("abcdef"), TEXT("abcdef")},
    };
    for (const auto& Case : EdgeCases)
    {
        EXPECT_EQ(Text.Left(Case.Count), Case.Left) << Case.Count;
        EXPECT_EQ(Text.Right(Case.Count), Case.Right) << Case.Count;
    }
    EXPECT_EQ(FString().Mid(0, 3), TEXT(""));
}

TEST(StringTest, StartsWithEndsWith)
{
    const FString Text(TEXT("Engine.ini"));
    // The last two rows are one character longer than the 10 of the text. They must fail on length
    // alone, since lining up an 11-character suffix would begin the comparison at index -1.
    const struct
    {
        const TCHAR* Affix;
        bool bStartsSensitive;
        bool bStartsIgnore;
        bool bEndsSensitive;
        bool bEndsIgnore;
    } Cases[] = {
        {TEXT(""), true, true, true, true},
        {TEXT("Engine"), true, true, false, false},
        {TEXT("engine"), false, true, false, false},
        {TEXT(".ini"), false, false, true, true},
        {TEXT(".INI"), false, false, false, true},
        {TEXT("Engine.ini"), true, true, true, true},
        {TEXT("Engine.ini!"), false, false, false, false},
        {TEXT("xEngine.ini"), false, false, false, false},
    };
    for (const auto& Case : Cases)
    {
        const FString Affix(Case.Affix);
        SCOPED_TRACE(Narrow(Affix));
        EXPECT_EQ(Text.StartsWith(Case.Affix), Case.bStartsSensitive);
        EXPECT_EQ(Text.StartsWith(Affix, ESearchCase::IgnoreCase), Case.bStartsIgnore);
        EXPECT_EQ(Text.EndsWith(Case.Affix), Case.bEndsSensitive);
        EXPECT_EQ(Text.EndsWith(Affix, ESearchCase::IgnoreCase), Case.bEndsIgnore);
        EXPECT_EQ(Text.StartsWith(Affix), Case.bStartsSensitive);
        EXPECT_EQ(Text.EndsWith(Case.Affix, ESearchCase::IgnoreCase), Case.bEndsIgnore);
    }
    EXPECT_TRUE(FString().StartsWith(TEXT("")));
    EXPECT_FALSE(FString().EndsWith(TEXT("a")));
    // A null affix counts as an empty one, and every string starts with that.
    EXPECT_TRUE(Text.StartsWith(static_cast<const TCHAR*>(nullptr)));
}

TEST(StringTest, Find)
{
    const FString Text(TEXT("abcABCabc"));
    // Start is clamped to the text: -5 searches from 0, and an empty needle from 20 is found at 9,
    // the length. From 1, "abc" is found at 6 with case and already at 3 without it. From 7 only
    // two characters remain, so there is no match.
    const struct
    {
        const TCHAR* Sub;
        ESearchCase::Type SearchCase;
        int32 Start;
        int32 Expected;
    } Cases[] = {
        {TEXT("abc"), ESearchCase::CaseSensitive, 0, 0},
        {TEXT("ABC"), ESearchCase::CaseSensitive, 0, 3},
        {TEXT("ABC"), ESearchCase::IgnoreCase, 0, 0},
        {TEXT("abc"), ESearchCase::CaseSensitive, 1, 6},
        {TEXT("abc"), ESearchCase::IgnoreCase, 1, 3},
        {TEXT("abc"), ESearchCase::CaseSensitive, 7, INDEX_NONE},
        {TEXT("bca"), ESearchCase::CaseSensitive, 0, INDEX_NONE},
        {TEXT("Cabc"), ESearchCase::CaseSensitive, 0, 5},
        {TEXT("cabc"), ESearchCase::CaseSensitive, 0, INDEX_NONE},
        {TEXT("cabc"), ESearchCase::IgnoreCase, 0, 2},
        {TEXT("abcABCabcX"), ESearchCase::CaseSensitive, 0, INDEX_NONE},
        {TEXT(""), ESearchCase::CaseSensitive, 0, 0},
        {TEXT(""), ESearchCase::CaseSensitive, 4, 4},
        {TEXT(""), ESearchCase::CaseSensitive, 20, 9},
        {TEXT("a"), ESearchCase::CaseSensitive, -5, 0},
        {TEXT("a"), ESearchCase::CaseSensitive, 0x7fffffff, INDEX_NONE},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(Text.Find(Case.Sub, Case.SearchCase, Case.Start), Case.Expected)
            << Narrow(FString(Case.Sub)) << " from " << Case.Start;
        EXPECT_EQ(Text.Find(FString(Case.Sub), Case.SearchCase, Case.Start), Case.Expected);
    }
    EXPECT_EQ(FString().Find(TEXT("a")), INDEX_NONE);
    // An empty needle is found even in an empty string, at index 0, whereas a real character is
    // not.
    EXPECT_EQ(FString().Find(TEXT("")), 0);
    EXPECT_TRUE(Text.Contains(TEXT("Ca")));
    EXPECT_FALSE(Text.Contains(TEXT("ca")));
    EXPECT_TRUE(Text.Contains(TEXT("ca"), ESearchCase::IgnoreCase));
    EXPECT_EQ(Text.FindChar(u'B'), 4);
    EXPECT_EQ(Text.FindChar(u'z'), INDEX_NONE);
}

TEST(StringTest, TrimAndCase)
{
    const struct
    {
        const TCHAR* Input;
        const TCHAR* Trimmed;
    } Cases[] = {
        {TEXT(""), TEXT("")},
        {TEXT("   "), TEXT("")},
        {TEXT(" \t\r\n\v\fx y\f\v\n\r\t "), TEXT("x y")},
        {TEXT("x"), TEXT("x")},
        {TEXT("  x"), TEXT("x")},
        {TEXT("x  "), TEXT("x")},
        {TEXT("\u00A0x"), TEXT("\u00A0x")}, // only ASCII blanks are trimmed
    };
    for (const auto& Case : Cases)
    {
        const FString Input(Case.Input);
        // The same trimming is checked on a named constant, on a temporary and in place. The blank
        // inside "x y" must survive each of them.
        EXPECT_EQ(Input.TrimStartAndEnd(), Case.Trimmed) << Narrow(Input);
        EXPECT_EQ(FString(Case.Input).TrimStartAndEnd(), Case.Trimmed);
        FString Inline(Case.Input);
        Inline.TrimStartAndEndInline();
        EXPECT_EQ(Inline, Case.Trimmed);
        // Guards the constant against being changed by the calls above, for instance through a
        // shared buffer.
        EXPECT_EQ(Input, Case.Input);
    }
    const FString Mixed(TEXT("MiXeD 123 \u00C9"));
    // The accented capital stays as it is in both directions, because case mapping covers ASCII
    // letters only.
    EXPECT_EQ(Mixed.ToLower(), TEXT("mixed 123 \u00C9"));
    EXPECT_EQ(Mixed.ToUpper(), TEXT("MIXED 123 \u00C9"));
    EXPECT_EQ(Mixed, TEXT("MiXeD 123 \u00C9"));
    EXPECT_EQ(FString(TEXT("AbC")).ToLower(), TEXT("abc"));
}

TEST(StringTest, ReserveEmptyReset)
{
    FString Text;
    // The argument counts characters without the terminator: exactly 100 must fit afterwards with
    // no further allocation.
    Text.Reserve(100);
    {
        FAllocationProbe Probe;
        for (int32 Index = 0; Index < 100; ++Index)
        {
            Text += u'x';
        }
        EXPECT_EQ(Probe.Allocations(), 0u);
    }
    {
        FAllocationProbe Probe;
        // Reset drops the text but keeps the buffer, so the append below costs nothing. Empty, in
        // the next block, gives the buffer back.
        Text.Reset();
        EXPECT_TRUE(Text.IsEmpty());
        EXPECT_EQ(**Text, 0);
        Text += TEXT("again");
        EXPECT_EQ(Probe.Allocations(), 0u);
    }
    {
        FAllocationProbe Probe;
        Text.Empty();
        EXPECT_EQ(Probe.Frees(), 1u);
        EXPECT_TRUE(Text.IsEmpty());
        EXPECT_EQ(**Text, 0);
    }
    // With an argument, Empty leaves room for that many characters. The probe is built afterwards,
    // so only the append of exactly 10 is measured.
    Text.Empty(10);
    EXPECT_TRUE(Text.IsEmpty());
    FAllocationProbe Probe;
    Text += TEXT("0123456789");
    EXPECT_EQ(Probe.Allocations(), 0u);
}

TEST(StringTest, HashFollowsEquality)
{
    FString Grown;
    // Spare capacity must not enter the hash: equal text has to hash equally however its buffer
    // came about.
    Grown.Reserve(64);
    Grown += TEXT("name");
    EXPECT_EQ(GetTypeHash(Grown), GetTypeHash(FString(TEXT("name"))));
    // Hashing respects case just as the equality operator does. Unequal strings may collide in
    // general; this pair is known to differ.
    EXPECT_NE(GetTypeHash(FString(TEXT("name"))), GetTypeHash(FString(TEXT("Name"))));
    EXPECT_EQ(GetTypeHash(FString()), GetTypeHash(FString(TEXT(""))));
}

TEST(StringTest, DestructionFreesEverything)
{
    FAllocationProbe Probe;
    {
        FString A(TEXT("one"));
        FString B = A + TEXT("two");
        B += B;
        // B is "onetwoonetwo" at this point, so C becomes "etw".
        FString C = B.Mid(2, 3);
        A = C;
        // C already owns a buffer when B is moved into it. That buffer must still be freed, or the
        // totals below would differ.
        C = std::move(B);
        FString D = FString::Printf(TEXT("%s %d"), *A, 42);
    }
    EXPECT_EQ(Probe.Allocations(), Probe.Frees());
}

TEST(CharTest, Classes)
{
    // Runs past ASCII up to 0x17F, so accented Latin letters are covered too and must be neither
    // classified nor converted.
    for (int32 Code = 0; Code < 0x180; ++Code)
    {
        const TCHAR C = static_cast<TCHAR>(Code);
        const bool bUpper = Code >= 'A' && Code <= 'Z';
        const bool bLower = Code >= 'a' && Code <= 'z';
        const bool bDigit = Code >= '0' && Code <= '9';
        EXPECT_EQ(FChar::IsDigit(C), bDigit) << Code;
        EXPECT_EQ(FChar::IsAlpha(C), bUpper || bLower) << Code;
        EXPECT_EQ(FChar::IsAlnum(C), bUpper || bLower || bDigit) << Code;
        EXPECT_EQ(FChar::IsWhitespace(C), Code == ' ' || (Code >= 9 && Code <= 13)) << Code;
        // ASCII capitals and small letters lie 32 apart: 'A' is 65 and 'a' is 97.
        EXPECT_EQ(FChar::ToLower(C), bUpper ? TCHAR(Code + 32) : C) << Code;
        EXPECT_EQ(FChar::ToUpper(C), bLower ? TCHAR(Code - 32) : C) << Code;
    }
}

TEST(CharTest, CStringHelpers)
{
    // The last row separates all four functions: 'D' sorts before 'd', so both sensitive results
    // are negative; ignoring case, the longer text comes after; and limited to 4 characters
    // without case, the two are equal. A null pointer compares as an empty string.
    const struct
    {
        const TCHAR* A;
        const TCHAR* B;
        int32 Count;
        int32 Cmp; // signs
        int32 Icmp;
        int32 Ncmp;
        int32 Nicmp;
    } Cases[] = {
        {TEXT("abc"), TEXT("abc"), 3, 0, 0, 0, 0},         {TEXT("abc"), TEXT("ABC"), 3, 1, 0, 1, 0},
        {TEXT("abc"), TEXT("abd"), 2, -1, -1, 0, 0},       {TEXT("ab"), TEXT("abc"), 3, -1, -1, -1, -1},
        {TEXT("ab"), TEXT("abc"), 2, -1, -1, 0, 0},        {TEXT(""), TEXT(""), 5, 0, 0, 0, 0},
        {TEXT("x"), TEXT("y"), 0, -1, -1, 0, 0},           {nullptr, TEXT(""), 1, 0, 0, 0, 0},
        {TEXT("DUMP now"), TEXT("dump"), 4, -1, 1, -1, 0},
    };
    auto Sign = [](int32 Value) { return Value < 0 ? -1 : (Value > 0 ? 1 : 0); };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(Sign(FCString::Strcmp(Case.A, Case.B)), Case.Cmp);
        EXPECT_EQ(Sign(FCString::Stricmp(Case.A, Case.B)), Case.Icmp);
        EXPECT_EQ(Sign(FCString::Strncmp(Case.A, Case.B, Case.Count)), Case.Ncmp);
        EXPECT_EQ(Sign(FCString::Strnicmp(Case.A, Case.B, Case.Count)), Case.Nicmp);
    }
    EXPECT_EQ(FCString::Strlen(nullptr), 0);
    EXPECT_EQ(FCString::Strlen(TEXT("four")), 4);

    TCHAR Buffer[4];
    // The 4 is the size of the buffer including the terminator, so three characters are kept.
    // Standard strncpy would fill all four and leave the text unterminated.
    FCString::Strncpy(Buffer, TEXT("truncated"), 4);
    EXPECT_EQ(FString(Buffer), TEXT("tru"));
    FCString::Strncpy(Buffer, TEXT("ok"), 4);
    EXPECT_EQ(FString(Buffer), TEXT("ok"));
    FCString::Strncpy(Buffer, nullptr, 4);
    EXPECT_EQ(Buffer[0], 0);

    const TCHAR* Haystack = TEXT("Key=Value");
    EXPECT_EQ(FCString::Strchr(Haystack, u'='), Haystack + 3);
    EXPECT_EQ(FCString::Strchr(Haystack, u'!'), nullptr);
    // Searching for zero finds the terminator, at index 9 of this 9-character text, and does not
    // return null.
    EXPECT_EQ(FCString::Strchr(Haystack, 0), Haystack + 9);
    EXPECT_EQ(FCString::Strstr(Haystack, TEXT("Val")), Haystack + 4);
    EXPECT_EQ(FCString::Strstr(Haystack, TEXT("val")), nullptr);
    EXPECT_EQ(FCString::Stristr(Haystack, TEXT("val")), Haystack + 4);
    EXPECT_EQ(FCString::Strstr(Haystack, TEXT("")), Haystack);
    EXPECT_EQ(FCString::Strstr(TEXT(""), TEXT("")), FCString::Strstr(TEXT(""), TEXT("")));
    EXPECT_EQ(FCString::Strstr(TEXT("ab"), TEXT("abc")), nullptr);
}
