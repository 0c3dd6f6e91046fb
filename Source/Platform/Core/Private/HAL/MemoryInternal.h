// FMemory's default-aligned allocation and its free, for the core's own hot paths (the string copy):
// inline, with hidden symbols behind them, so a string copy inside the core library allocates without
// a call of its own and never through the library's PLT as a call to the exported FMemory functions
// must. Blocks are the same as FMemory's: either side may free what the other made.
#pragma once

#include "CoreTypes.h"
#include "HAL/Memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace FMemoryInternal
{
// Every block carries this header just before the pointer handed out, so Free and Realloc need only
// the pointer, whatever the alignment.
struct FBlockHeader
{
    SIZE_T Size;
    uint32 Offset; // from the start of the system block to the pointer handed out
    uint32 Alignment;
};
static_assert(sizeof(FBlockHeader) == FMemory::DefaultAlignment, "the header keeps default-aligned blocks aligned");

// Each thread counts into a block of its own with plain stores (one writer, so no locked
// instruction); GetCounters sums every block. A thread that ends gives its block back, counts and
// all, for the next new thread to go on counting in.
struct alignas(64) FCounterBlock
{
    std::atomic<uint64> Allocations{0};
    std::atomic<uint64> Frees{0};
    std::atomic<int64> LiveBytes{0};
    std::atomic<bool> bInUse{true};
    FCounterBlock* Next = nullptr;
};

// The thread's block, null until its first allocation claims one.
extern __attribute__((visibility("hidden"), tls_model("initial-exec"))) thread_local FCounterBlock* TCounterBlock;
__attribute__((visibility("hidden"))) FORCENOINLINE FCounterBlock* ClaimCounterBlock();
[[noreturn]] __attribute__((visibility("hidden"))) void OutOfMemory(SIZE_T Size);

FORCEINLINE FCounterBlock& Counters()
{
    FCounterBlock* Block = TCounterBlock;
    return Block ? *Block : *ClaimCounterBlock();
}

template <typename T> FORCEINLINE void Count(std::atomic<T>& Counter, T Delta)
{
    Counter.store(Counter.load(std::memory_order_relaxed) + Delta, std::memory_order_relaxed);
}

// Most blocks: malloc's own alignment is the default one, so the header simply comes first.
FORCEINLINE void* Malloc(SIZE_T Size)
{
    void* SystemBlock = UNLIKELY(Size > SIZE_MAX - sizeof(FBlockHeader)) ? nullptr
                                                                         : std::malloc(Size + sizeof(FBlockHeader));
    if (UNLIKELY(!SystemBlock))
    {
        OutOfMemory(Size);
    }
    FCounterBlock& Block = Counters();
    Count(Block.Allocations, uint64(1));
    Count(Block.LiveBytes, static_cast<int64>(Size));
    FBlockHeader* Header = static_cast<FBlockHeader*>(SystemBlock);
    Header->Size = Size;
    Header->Offset = sizeof(FBlockHeader);
    Header->Alignment = FMemory::DefaultAlignment;
    return Header + 1;
}

FORCEINLINE void Free(void* Original)
{
    if (!Original)
    {
        return;
    }
    FBlockHeader* Header = static_cast<FBlockHeader*>(Original) - 1;
    FCounterBlock& Block = Counters();
    Count(Block.Frees, uint64(1));
    Count(Block.LiveBytes, -static_cast<int64>(Header->Size));
    std::free(reinterpret_cast<char*>(Original) - Header->Offset);
}
} // namespace FMemoryInternal
