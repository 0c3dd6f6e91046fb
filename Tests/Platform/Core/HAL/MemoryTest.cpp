/*
 * Tests FMemory's allocation calls: alignment, zero sizes, reallocation and the counters. The
 * counters are shared by the whole process, so tests take a snapshot first and compare
 * differences.
 */
#include "HAL/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(MemoryTest, HonoursEveryPowerOfTwoAlignment)
{
    for (SIZE_T Alignment = 1; Alignment <= 4096; Alignment *= 2)
    {
        void* Block = FMemory::Malloc(24, Alignment);
        // Requests below the default are raised to it: asking for 1 must still give
        // DefaultAlignment, while 4096 must give 4096.
        const SIZE_T Effective = Alignment < FMemory::DefaultAlignment ? FMemory::DefaultAlignment : Alignment;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(Block) % Effective, 0u) << "alignment " << Alignment;
        FMemory::Free(Block);
    }
}

TEST(MemoryTest, ZeroSizeGivesDistinctValidPointers)
{
    void* First = FMemory::Malloc(0);
    void* Second = FMemory::Malloc(0);
    ASSERT_NE(First, nullptr);
    // Both blocks are live at this point, so equal addresses would mean one block handed out
    // twice.
    EXPECT_NE(First, Second);
    FMemory::Free(First);
    FMemory::Free(Second);
    FMemory::Free(nullptr);
}

TEST(MemoryTest, ReallocKeepsContentsAndAlignment)
{
    for (SIZE_T Alignment : {SIZE_T(16), SIZE_T(64)})
    {
        auto* Bytes = static_cast<uint8*>(FMemory::Malloc(8, Alignment));
        for (int32 Index = 0; Index < 8; ++Index)
        {
            // Values start at 1, so zeroed memory cannot pass for kept contents.
            Bytes[Index] = static_cast<uint8>(Index + 1);
        }
        Bytes = static_cast<uint8*>(FMemory::Realloc(Bytes, 4096, Alignment));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(Bytes) % Alignment, 0u);
        for (int32 Index = 0; Index < 8; ++Index)
        {
            EXPECT_EQ(Bytes[Index], Index + 1);
        }
        // Size zero answers null, so no Free follows.
        EXPECT_EQ(FMemory::Realloc(Bytes, 0), nullptr);
    }
}

TEST(MemoryTest, CountersTrackBlocksAndLiveBytes)
{
    const FMemoryCounters Before = FMemory::GetCounters();
    void* Block = FMemory::Malloc(100);
    Block = FMemory::Realloc(Block, 300);
    const FMemoryCounters During = FMemory::GetCounters();
    // Malloc and Realloc count as one allocation each, but just the 300 bytes of the resized block
    // are live.
    EXPECT_EQ(During.Allocations - Before.Allocations, 2u);
    EXPECT_EQ(During.LiveBytes - Before.LiveBytes, 300);
    FMemory::Free(Block);
    const FMemoryCounters After = FMemory::GetCounters();
    // One free comes from Realloc giving up the old block, the other from Free.
    EXPECT_EQ(After.Frees - Before.Frees, 2u);
    EXPECT_EQ(After.LiveBytes, Before.LiveBytes);
}

TEST(MemoryTest, PlainNewInTestCodeDoesNotReachFMemory)
{
    const FMemoryCounters Before = FMemory::GetCounters();
    int* Plain = new int(7);
    delete Plain;
    EXPECT_EQ(FMemory::GetCounters().Allocations, Before.Allocations);
}

TEST(MemoryDeathTest, NonPowerOfTwoAlignmentIsFatal)
{
    // 24 is a multiple of 8 but not a power of two.
    EXPECT_DEATH(FMemory::Malloc(8, 24), "power of two");
}
