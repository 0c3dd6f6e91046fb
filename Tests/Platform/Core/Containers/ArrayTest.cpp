/*
 * Drives TArray through construction, removal, growth, sorting and bounds checks. Tests of element
 * lifetime store FCounted, built by MakeCounted, and read the shared counter FCounted::Live;
 * ValuesOf turns such an array back into plain integers for comparison. Live is static, so a
 * balanced test must leave it at zero for the next one.
 */
#include "Containers/Array.h"

#include <gtest/gtest.h>

namespace
{
// Counts constructions and destructions so leaks and double destruction show.
struct FCounted
{
    // The three constructors raise this and the destructor lowers it; assignment leaves it alone,
    // as no object begins or ends.
    static inline int32 Live = 0;
    int32 Value = 0;
    explicit FCounted(int32 InValue = 0) : Value(InValue) { ++Live; }
    FCounted(const FCounted& Other) : Value(Other.Value) { ++Live; }
    FCounted(FCounted&& Other) noexcept : Value(Other.Value) { ++Live; }
    FCounted& operator=(const FCounted&) = default;
    FCounted& operator=(FCounted&&) = default;
    ~FCounted() { --Live; }
    bool operator==(const FCounted& Other) const { return Value == Other.Value; }
};

TArray<FCounted> MakeCounted(std::initializer_list<int32> Values)
{
    TArray<FCounted> Result;
    for (int32 Value : Values)
    {
        Result.Emplace(Value);
    }
    return Result;
}

TArray<int32> ValuesOf(const TArray<FCounted>& Array)
{
    TArray<int32> Values;
    for (const FCounted& Item : Array)
    {
        Values.Add(Item.Value);
    }
    return Values;
}
} // namespace

TEST(ArrayTest, ElementsAreConstructedAndDestroyedExactlyOnce)
{
    {
        TArray<FCounted> Array = MakeCounted({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        TArray<FCounted> Copy = Array;
        TArray<FCounted> Moved = std::move(Copy);
        // Ten elements plus ten copies make 20 live, and the move adds none. The two removals
        // leave 18, and the Reset of Moved leaves the 8 still in Array.
        Array.RemoveAt(2);
        Array.RemoveAtSwap(0);
        Moved.Reset();
        EXPECT_EQ(FCounted::Live, Array.Num());
    }
    EXPECT_EQ(FCounted::Live, 0);
}

TEST(ArrayTest, RemoveAtSwapMovesTheLastElementIntoTheGap)
{
    const struct
    {
        int32 Index;
        TArray<int32> Expected;
    } Cases[] = {
        {0, {3, 2}},
        {1, {1, 3}},
        {2, {1, 2}},
    };
    for (const auto& Case : Cases)
    {
        TArray<FCounted> Array = MakeCounted({1, 2, 3});
        // Index 2 is the last element, so there is no gap to fill and the others stay put.
        Array.RemoveAtSwap(Case.Index);
        EXPECT_EQ(ValuesOf(Array), Case.Expected) << "removing index " << Case.Index;
    }
}

TEST(ArrayTest, RemoveAtSwapGivesBackCapacityUnlessTold)
{
    TArray<int32> Shrinking;
    TArray<int32> Keeping;
    for (int32 Value = 0; Value < 100; ++Value)
    {
        Shrinking.Add(Value);
        Keeping.Add(Value);
    }
    const int32 Grown = Keeping.Max();
    // Both arrays lose the same 99 elements; the false argument alone makes Keeping hold on to its
    // capacity.
    while (Shrinking.Num() > 1)
    {
        Shrinking.RemoveAtSwap(0);
        Keeping.RemoveAtSwap(0, false);
    }
    EXPECT_LT(Shrinking.Max(), 8);
    EXPECT_EQ(Keeping.Max(), Grown);
    Shrinking.RemoveAtSwap(0);
    EXPECT_EQ(Shrinking.Max(), 0);
}

TEST(ArrayTest, EmptyFreesStorageAndResetKeepsIt)
{
    TArray<int32> Array = {1, 2, 3};
    Array.Reset();
    EXPECT_EQ(Array.Num(), 0);
    EXPECT_GE(Array.Max(), 3);
    Array.Empty();
    EXPECT_EQ(Array.Max(), 0);
    EXPECT_EQ(Array.GetData(), nullptr);
}

TEST(ArrayTest, AddingAnElementOfTheArrayWhileItGrowsIsSafe)
{
    TArray<FCounted> Array = MakeCounted({7});
    for (int32 Step = 0; Step < 40; ++Step)
    {
        // Shrinking first leaves no spare room, so the Add must reallocate while its argument
        // still refers to an element in the old block.
        Array.Shrink();
        Array.Add(Array[0]);
    }
    EXPECT_EQ(Array.Num(), 41);
    for (const FCounted& Item : Array)
    {
        EXPECT_EQ(Item.Value, 7);
    }
}

TEST(ArrayTest, RemoveAllKeepsTheOrderOfTheRest)
{
    TArray<int32> Array = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(Array.RemoveAll([](int32 Value) { return Value % 2 == 0; }), 3);
    EXPECT_EQ(Array, (TArray<int32>{1, 3, 5}));
}

TEST(ArrayTest, SortFindInsertAndPop)
{
    TArray<int32> Array = {5, 1, 4, 2};
    Array.Sort();
    EXPECT_EQ(Array, (TArray<int32>{1, 2, 4, 5}));
    Array.Sort([](int32 Left, int32 Right) { return Left > Right; });
    EXPECT_EQ(Array, (TArray<int32>{5, 4, 2, 1}));
    EXPECT_EQ(Array.Find(2), 2);
    EXPECT_EQ(Array.Find(9), INDEX_NONE);
    // The inserted value is a reference into the array itself, so it must stay readable while
    // elements shift or the storage grows.
    Array.Insert(Array[0], 2);
    EXPECT_EQ(Array, (TArray<int32>{5, 4, 5, 2, 1}));
    EXPECT_EQ(Array.Pop(), 1);
    EXPECT_EQ(Array.Last(), 2);
}

TEST(ArrayTest, GrowthGoesThroughFMemoryAndIsAmortised)
{
    const FMemoryCounters Before = FMemory::GetCounters();
    TArray<int32> Array;
    for (int32 Value = 0; Value < 1000; ++Value)
    {
        Array.Add(Value);
    }
    const uint64 Allocations = FMemory::GetCounters().Allocations - Before.Allocations;
    EXPECT_GT(Allocations, 0u);
    // Adding room for one element at a time would take about 1000 allocations, so the limit forces
    // growth by larger steps.
    EXPECT_LT(Allocations, 20u);
}

TEST(ArrayDeathTest, IndexOutOfBoundsStopsWithAMessage)
{
    TArray<int32> Array = {1};
    // The statement dies in a child process, so Array is intact for the negative index after it.
    EXPECT_DEATH((void)Array[1], "Array index out of bounds: 1 from an array of size 1");
    EXPECT_DEATH((void)Array[-1], "out of bounds");
}
