/*
 * Checks that FName turns a text into a small index shared by all spellings that differ only in
 * ASCII letter case, while giving back the spelling seen first. Interned texts stay known from one
 * test to the next, so a test that checks a spelling uses a text of its own; interning it
 * elsewhere in another case would break that test. The tests cover terminated and counted input,
 * growth to many names, very long texts and several threads interning the same texts at once.
 */
#include "Strings/Name.h"

#include "HAL/Memory.h"
#include "Platform/Core/Strings/StringPrinters.h"
#include "Strings/String.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

// A name is just one 32-bit index, with 0 for NAME_None, so comparing and copying names never
// touches their text.
static_assert(sizeof(FName) == sizeof(uint32));
static_assert(std::is_trivially_copyable_v<FName>);
static_assert(NAME_None.IsNone() && FName() == NAME_None, "NAME_None is usable in constant expressions");
static_assert(!std::is_convertible_v<const TCHAR*, FName>, "making a name is explicit");

TEST(NameTest, NoneFromEmptyText)
{
    // Null, empty text and a count of zero all mean no name. The count decides even when text is
    // present, as with "abc" and 0. The cast selects the pointer constructor for a null pointer.
    const FName Cases[] = {FName(),          FName(TEXT("")),       FName(static_cast<const TCHAR*>(nullptr)),
                           FName(FString()), FName(TEXT("abc"), 0), FName(nullptr, 0)};
    for (const FName& Name : Cases)
    {
        EXPECT_TRUE(Name.IsNone());
        EXPECT_EQ(Name, NAME_None);
        EXPECT_EQ(Name.GetIndex(), 0u);
        EXPECT_TRUE(Name.ToString().IsEmpty());
        // Even NAME_None has readable plain text, an empty terminated string, so callers need no
        // null check.
        EXPECT_EQ(Name.GetPlainText()[0], 0);
        EXPECT_EQ(Name.GetPlainTextLen(), 0);
    }
    // Only a length of zero gives NAME_None. The word "None" and a single blank are ordinary
    // names.
    EXPECT_FALSE(FName(TEXT("None")).IsNone());
    EXPECT_FALSE(FName(TEXT(" ")).IsNone());
}

TEST(NameTest, CaseInsensitiveKeepingFirstSpelling)
{
    // Must be the first use of this text in the process, because the spelling expected below is
    // whichever was interned first.
    const FName First(TEXT("NameTestMixedCase"));
    const FName Upper(TEXT("NAMETESTMIXEDCASE"));
    const FName Lower(FString(TEXT("nametestmixedcase")));
    EXPECT_EQ(First, Upper);
    EXPECT_EQ(First, Lower);
    EXPECT_EQ(Upper.ToString(), TEXT("NameTestMixedCase"));
    EXPECT_EQ(Lower.ToString(), TEXT("NameTestMixedCase"));
    EXPECT_EQ(FString(Lower.GetPlainText()), TEXT("NameTestMixedCase"));
    // Names that compare equal must hash equally, or hashed containers would miss them.
    EXPECT_EQ(GetTypeHash(First), GetTypeHash(Upper));
    EXPECT_FALSE(First.IsNone());
}

TEST(NameTest, DistinctTextsGiveDistinctNames)
{
    // Pairs that differ in length, in a non-letter, or only outside ASCII folding.
    const struct
    {
        const TCHAR* A;
        const TCHAR* B;
    } Cases[] = {
        {TEXT("NameTestA"), TEXT("NameTestB")},
        {TEXT("NameTestA"), TEXT("NameTestA ")},
        {TEXT("NameTest@"), TEXT("NameTest`")}, // '@' and '`' sit next to 'A' and 'a'
        {TEXT("NameTest["), TEXT("NameTest{")}, // '[' and '{' sit next to 'Z' and 'z'
        {TEXT("NameTest\u00C9"), TEXT("NameTest\u00E9")},
        {TEXT("NameTest\u0141"), TEXT("NameTest\u0161")}, // differ only in a bit the ASCII fold sets
        {TEXT("abcd"), TEXT("abcde")},
        {TEXT("abcdefgh1"), TEXT("abcdefgh2")},
    };
    // Several pairs differ only in the bit 0x20 that separates 'A' from 'a', for example '@'
    // (0x40) and '`' (0x60). A fold that set this bit on every character would merge them. The
    // last pair shares its first eight characters and differs in the ninth.
    for (const auto& Case : Cases)
    {
        const FName A(Case.A);
        const FName B(Case.B);
        EXPECT_NE(A, B) << FString(Case.A).ToUtf8().Get();
        EXPECT_EQ(A.ToString(), Case.A);
        EXPECT_EQ(B.ToString(), Case.B);
    }
}

TEST(NameTest, CountedTextNeedNotBeTerminated)
{
    const TCHAR Buffer[] = {u'S', u'u', u'b', u's', u'y', u's', u't', u'e', u'm', u'X', u'X'};
    // The array has no terminator, so the constructor must stop after 9 characters and must not
    // see the two X that follow.
    const FName Name(Buffer, 9);
    EXPECT_EQ(Name, FName(TEXT("SUBSYSTEM")));
    EXPECT_EQ(Name.GetPlainTextLen(), 9);
    const TCHAR WithZero[] = {u'a', 0, u'b'};
    // A zero inside counted text is an ordinary character: all three are kept, and the name
    // differs from "a".
    EXPECT_NE(FName(WithZero, 3), FName(TEXT("a")));
    EXPECT_EQ(FName(WithZero, 3).GetPlainTextLen(), 3);
}

TEST(NameTest, TerminatedAndCountedTextAgreeAtEveryLength)
{
    // The terminated path measures and hashes in one pass, the counted one in two; word boundaries
    // fall at different places for each length.
    const TCHAR* Source = TEXT("NameTestLengthsABCDEFGHIJ");
    const int32 SourceLen = FCString::Strlen(Source);
    // Starts at 1 because length 0 gives NAME_None, and runs through all 25 lengths of the source.
    for (int32 Length = 1; Length <= SourceLen; ++Length)
    {
        const FString Copy(Source, Length);
        const FName Counted(Source, Length);
        EXPECT_EQ(FName(*Copy), Counted) << Length;
        // The upper-case copy has to fold to the same name through the terminated path too,
        // wherever the text ends.
        EXPECT_EQ(FName(*Copy.ToUpper()), Counted) << Length;
        EXPECT_EQ(FName(Copy), Counted) << Length;
        EXPECT_EQ(Counted.GetPlainTextLen(), Length);
    }
}

TEST(NameTest, CopiesAreIntegerCopies)
{
    const FName Original(TEXT("NameTestCopy"));
    // Taken after Original is interned, as a new name may allocate. Up to the comparison only
    // literals are used, since building an FString could allocate and spoil the count.
    const FMemoryCounters Before = FMemory::GetCounters();
    FName Copy = Original;
    FName Assigned;
    Assigned = Copy;
    // An existing name costs no allocation to look up again.
    const FName Again(TEXT("nametestcopy"));
    EXPECT_EQ(FMemory::GetCounters().Allocations, Before.Allocations);
    EXPECT_EQ(Assigned, Original);
    EXPECT_EQ(Again, Original);
}

TEST(NameTest, ManyNamesSurviveTableGrowth)
{
    std::vector<FName> Names;
    const int32 Count = 20000;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Names.push_back(FName(FString::Printf(TEXT("GrowthName_%d"), Index)));
    }
    // Looks up every name again in upper case after all 20000 exist. The old index and the first
    // spelling must both have survived the growth.
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const FName Again(FString::Printf(TEXT("GROWTHNAME_%d"), Index));
        ASSERT_EQ(Again, Names[Index]) << Index;
        ASSERT_EQ(Again.ToString(), FString::Printf(TEXT("GrowthName_%d"), Index));
    }
    for (int32 Index = 1; Index < Count; ++Index)
    {
        ASSERT_NE(Names[Index], Names[Index - 1]);
    }
}

TEST(NameTest, LongerThanABlock)
{
    FString Long;
    for (int32 Index = 0; Index < 200000; ++Index)
    {
        // Cycles through a to z, so index 26 is 'a' again. The sum is an int, and the cast makes
        // it a character to append.
        Long += TCHAR(u'a' + Index % 26);
    }
    const FName Name(Long);
    EXPECT_EQ(Name.ToString(), Long);
    EXPECT_EQ(FName(Long.ToUpper()), Name);
    // A short name added after the huge one shows that storing the long text left the storage
    // usable.
    const FName After(TEXT("NameTestAfterLong"));
    EXPECT_EQ(After.ToString(), TEXT("NameTestAfterLong"));
    EXPECT_NE(After, Name);
}

TEST(NameTest, InterningFromEightThreadsAgrees)
{
    constexpr int32 ThreadCount = 8;
    constexpr int32 NameCount = 3000;
    // Sized before the threads start, so each thread writes only to its own element and needs no
    // lock.
    std::vector<std::vector<FName>> Results(ThreadCount);
    std::atomic<int32> Ready{0};
    std::vector<std::thread> Threads;
    for (int32 Thread = 0; Thread < ThreadCount; ++Thread)
    {
        // The thread number is captured by value because the loop goes on changing it. The rest is
        // captured by reference and outlives the threads, which are joined below.
        Threads.emplace_back([&, Thread] {
            Results[Thread].reserve(NameCount);
            Ready.fetch_add(1);
            // Spins until all eight threads have arrived, so that they intern at the same time and
            // not one after another.
            while (Ready.load() < ThreadCount)
            {}
            for (int32 Index = 0; Index < NameCount; ++Index)
            {
                // Every thread spells the texts differently, and walks them in its own order.
                const int32 Which = (Thread % 2 == 0) ? Index : NameCount - 1 - Index;
                // Threads 0, 3 and 6 use the upper-case spelling, the others the mixed one.
                const FString Text =
                    FString::Printf(Thread % 3 == 0 ? TEXT("THREADNAME_%d") : TEXT("ThreadName_%d"), Which);
                Results[Thread].push_back(FName(Text));
            }
        });
    }
    // The results may be read only after every thread has finished writing them.
    for (std::thread& Thread : Threads)
    {
        Thread.join();
    }
    for (int32 Index = 0; Index < NameCount; ++Index)
    {
        const FName Expected(FString::Printf(TEXT("threadname_%d"), Index));
        ASSERT_FALSE(Expected.IsNone());
        for (int32 Thread = 0; Thread < ThreadCount; ++Thread)
        {
            // Undoes the thread's own order: an odd thread stored text 5 at position 2994.
            const int32 Position = (Thread % 2 == 0) ? Index : NameCount - 1 - Index;
            ASSERT_EQ(Results[Thread][Position], Expected) << "thread " << Thread << " name " << Index;
        }
        // Which thread came first is a matter of timing, so either spelling may win. The
        // lower-case one used for this lookup must not, as it came last.
        const FString Spelling = Expected.ToString();
        ASSERT_TRUE(Spelling == FString::Printf(TEXT("THREADNAME_%d"), Index) ||
                    Spelling == FString::Printf(TEXT("ThreadName_%d"), Index));
    }
}

TEST(NameTest, FindExistingNeverAddsANewName)
{
    // Starts as a real name, so that a miss which overwrote it would be noticed.
    FName Found(TEXT("Placeholder"));
    EXPECT_FALSE(FName::FindExisting(FString(TEXT("NameTestNeverInternedBefore")), Found));
    EXPECT_EQ(Found, FName(TEXT("Placeholder"))) << "left untouched when not found";
    // Had the first miss interned the text, this second search would find it.
    EXPECT_FALSE(FName::FindExisting(FString(TEXT("NameTestNeverInternedBefore")), Found)) << "the miss added nothing";

    const FName Made(TEXT("NameTestInterned"));
    ASSERT_TRUE(FName::FindExisting(FString(TEXT("NAMETESTINTERNED")), Found));
    EXPECT_EQ(Found, Made);
    // Empty text counts as found and gives NAME_None.
    ASSERT_TRUE(FName::FindExisting(FString(), Found));
    EXPECT_TRUE(Found.IsNone());
}
