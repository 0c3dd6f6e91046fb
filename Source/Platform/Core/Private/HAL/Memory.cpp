/*
 * Puts a header with size, offset and alignment before each block taken from malloc, so freeing
 * and resizing need only the user pointer. Default-aligned requests take the inline path in
 * FMemoryInternal, while larger alignments get padding and an aligned address inside the system
 * block. Counts go to per-thread counter blocks on one shared list, which GetCounters sums while
 * the threads keep running. A user allocation that cannot be met ends the process instead of
 * returning null.
 */
#include "HAL/Memory.h"

#include "HAL/MemoryInternal.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <pthread.h>

namespace
{
using FMemoryInternal::FBlockHeader;
using FMemoryInternal::FCounterBlock;
using FMemoryInternal::TCounterBlock;
using FMemoryInternal::Counters;
using FMemoryInternal::Count;
static_assert(alignof(std::max_align_t) >= FMemory::DefaultAlignment, "malloc's blocks are default-aligned");

// Head of the counter block list. Blocks are pushed at the front and never unlinked or freed, so
// walking it needs no lock.
std::atomic<FCounterBlock*> GCounterBlocks{nullptr};
pthread_key_t GCounterKey;
pthread_once_t GCounterKeyOnce = PTHREAD_ONCE_INIT;

// Runs at thread exit as the key's destructor. Clearing TCounterBlock first makes any later
// allocation on this thread claim a block again instead of writing to one that another thread may
// now own. The release store pairs with the acquire in ClaimCounterBlock, so the next owner
// continues from the final counts.
void ReturnCounterBlock(void* Block)
{
    TCounterBlock = nullptr;
    static_cast<FCounterBlock*>(Block)->bInUse.store(false, std::memory_order_release);
}

void MakeCounterKey()
{
    pthread_key_create(&GCounterKey, &ReturnCounterBlock);
}

} // namespace

__attribute__((tls_model("initial-exec"))) thread_local FCounterBlock* FMemoryInternal::TCounterBlock = nullptr;

FCounterBlock* FMemoryInternal::ClaimCounterBlock()
{
    FCounterBlock* Block = nullptr;
    for (FCounterBlock* Candidate = GCounterBlocks.load(std::memory_order_acquire); Candidate;
         Candidate = Candidate->Next)
    {
        bool bExpected = false;
        // The relaxed load skips busy blocks cheaply; the exchange settles which of several racing
        // threads gets a free one.
        if (!Candidate->bInUse.load(std::memory_order_relaxed) &&
            Candidate->bInUse.compare_exchange_strong(bExpected, true, std::memory_order_acquire))
        {
            Block = Candidate;
            break;
        }
    }
    if (!Block)
    {
        // Taken straight from the system, since FMemory::Malloc would need a counter block and
        // come back here. bInUse starts true, so no other thread can claim the block once it is on
        // the list.
        Block = ::new (std::aligned_alloc(alignof(FCounterBlock), sizeof(FCounterBlock))) FCounterBlock();
        Block->Next = GCounterBlocks.load(std::memory_order_relaxed);
        // A failed exchange writes the current head into Block->Next, so the empty body simply
        // retries. Release makes the block's contents visible to threads that load the head with
        // acquire.
        while (!GCounterBlocks.compare_exchange_weak(Block->Next, Block, std::memory_order_release,
                                                     std::memory_order_relaxed))
        {}
    }
    pthread_once(&GCounterKeyOnce, &MakeCounterKey);
    // The destructor runs only for threads whose key value is not null, so this is what gets the
    // block returned.
    pthread_setspecific(GCounterKey, Block);
    TCounterBlock = Block;
    return Block;
}

namespace
{
FORCEINLINE void CountAllocation(SIZE_T Size)
{
    FCounterBlock& Block = Counters();
    Count(Block.Allocations, uint64(1));
    Count(Block.LiveBytes, static_cast<int64>(Size));
}

[[noreturn]] void OutOfMemory(SIZE_T Size, SIZE_T Alignment)
{
    std::fprintf(stderr, "Fatal: out of memory allocating %zu bytes (alignment %zu)\n", Size, Alignment);
    std::fflush(stderr);
    std::abort();
}

FBlockHeader* HeaderOf(void* Pointer)
{
    return static_cast<FBlockHeader*>(Pointer) - 1;
}

void* Place(void* SystemBlock, SIZE_T Size, SIZE_T Alignment)
{
    const uintptr_t First = reinterpret_cast<uintptr_t>(SystemBlock) + sizeof(FBlockHeader);
    // Rounds up to a multiple of Alignment, which must be a power of two. With a 16-byte header, a
    // system block at 0x1010 and alignment 64, First is 0x1020, Aligned is 0x1040 and Offset is
    // 0x30; the header sits at 0x1030.
    const uintptr_t Aligned = (First + Alignment - 1) & ~(uintptr_t(Alignment) - 1);
    void* User = reinterpret_cast<void*>(Aligned);
    FBlockHeader* Header = HeaderOf(User);
    Header->Size = Size;
    Header->Offset = static_cast<uint32>(Aligned - reinterpret_cast<uintptr_t>(SystemBlock));
    Header->Alignment = static_cast<uint32>(Alignment);
    return User;
}

void* SystemBlockOf(void* User)
{
    return static_cast<char*>(User) - HeaderOf(User)->Offset;
}

SIZE_T Padding(SIZE_T Alignment)
{
    // Rounding up moves the pointer by at most Alignment - 1 bytes, so one extra Alignment is
    // enough.
    return Alignment <= FMemory::DefaultAlignment ? sizeof(FBlockHeader) : sizeof(FBlockHeader) + Alignment;
}
} // namespace

void* FMemory::Malloc(SIZE_T Size, SIZE_T Alignment)
{
    if (UNLIKELY(Alignment > DefaultAlignment))
    {
        return MallocOverAligned(Size, Alignment);
    }
    return FMemoryInternal::Malloc(Size);
}

void FMemoryInternal::OutOfMemory(SIZE_T Size)
{
    ::OutOfMemory(Size, FMemory::DefaultAlignment);
}

void* FMemory::MallocOverAligned(SIZE_T Size, SIZE_T Alignment)
{
    if ((Alignment & (Alignment - 1)) != 0 || Alignment > (SIZE_T(1) << 30))
    {
        std::fprintf(stderr, "Fatal: FMemory::Malloc alignment %zu is not a power of two up to 2^30\n", Alignment);
        std::abort();
    }
    // Past this limit the sum below would wrap and malloc would return a block that is too small.
    if (Size > SIZE_MAX - Padding(Alignment))
    {
        OutOfMemory(Size, Alignment);
    }
    void* SystemBlock = std::malloc(Size + Padding(Alignment));
    if (!SystemBlock)
    {
        OutOfMemory(Size, Alignment);
    }
    CountAllocation(Size);
    return Place(SystemBlock, Size, Alignment);
}

// An existing block keeps the alignment in its header; the Alignment argument counts only when
// Original is null. Size 0 frees the block and returns nullptr.
void* FMemory::Realloc(void* Original, SIZE_T Size, SIZE_T Alignment)
{
    if (!Original)
    {
        return Malloc(Size, Alignment);
    }
    if (Size == 0)
    {
        Free(Original);
        return nullptr;
    }
    FBlockHeader* Header = HeaderOf(Original);
    const SIZE_T OldSize = Header->Size;
    // realloc promises only malloc's own alignment, so an over-aligned block is copied into a new
    // one instead.
    if (Header->Alignment > DefaultAlignment)
    {
        void* Moved = Malloc(Size, Header->Alignment);
        std::memcpy(Moved, Original, OldSize < Size ? OldSize : Size);
        Free(Original);
        return Moved;
    }
    if (Size > SIZE_MAX - sizeof(FBlockHeader))
    {
        OutOfMemory(Size, DefaultAlignment);
    }
    void* SystemBlock = std::realloc(SystemBlockOf(Original), Size + sizeof(FBlockHeader));
    if (!SystemBlock)
    {
        OutOfMemory(Size, DefaultAlignment);
    }
    // A resize counts as a new block replacing the old one, so growth shows in the counters.
    FCounterBlock& Block = Counters();
    Count(Block.Allocations, uint64(1));
    Count(Block.Frees, uint64(1));
    Count(Block.LiveBytes, static_cast<int64>(Size) - static_cast<int64>(OldSize));
    // realloc kept the user bytes one header after the block's start, which is already aligned, so
    // Place only rewrites the header.
    return Place(SystemBlock, Size, DefaultAlignment);
}

void FMemory::Free(void* Original)
{
    FMemoryInternal::Free(Original);
}

FMemoryCounters FMemory::GetCounters()
{
    FMemoryCounters Counters;
    // Threads may count during the walk, so the totals are not one exact moment. One block's
    // LiveBytes can be negative when its thread frees memory that another allocated; only the sum
    // is meaningful.
    for (const FCounterBlock* Block = GCounterBlocks.load(std::memory_order_acquire); Block; Block = Block->Next)
    {
        Counters.Allocations += Block->Allocations.load(std::memory_order_relaxed);
        Counters.Frees += Block->Frees.load(std::memory_order_relaxed);
        Counters.LiveBytes += Block->LiveBytes.load(std::memory_order_relaxed);
    }
    return Counters;
}

void FMemory::Memcpy(void* Dest, const void* Src, SIZE_T Count)
{
    // Lets callers pass null pointers with a zero Count, which the C function does not promise to
    // accept.
    if (Count)
    {
        std::memcpy(Dest, Src, Count);
    }
}

void FMemory::Memmove(void* Dest, const void* Src, SIZE_T Count)
{
    if (Count)
    {
        std::memmove(Dest, Src, Count);
    }
}

void FMemory::Memzero(void* Dest, SIZE_T Count)
{
    if (Count)
    {
        std::memset(Dest, 0, Count);
    }
}
