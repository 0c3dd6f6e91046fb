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
// Every block carries this header just before the pointer handed out, so Free and Realloc need only
// the pointer, whatever the alignment.
struct FBlockHeader
{
    SIZE_T Size;
    uint32 Offset; // from the start of the system block to the pointer handed out
    uint32 Alignment;
};
static_assert(sizeof(FBlockHeader) == FMemory::DefaultAlignment, "the header keeps default-aligned blocks aligned");
static_assert(alignof(std::max_align_t) >= FMemory::DefaultAlignment, "malloc's blocks are default-aligned");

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

std::atomic<FCounterBlock*> GCounterBlocks{nullptr};
__attribute__((tls_model("initial-exec"))) thread_local FCounterBlock* TCounterBlock = nullptr;
pthread_key_t GCounterKey;
pthread_once_t GCounterKeyOnce = PTHREAD_ONCE_INIT;

void ReturnCounterBlock(void* Block)
{
    TCounterBlock = nullptr;
    static_cast<FCounterBlock*>(Block)->bInUse.store(false, std::memory_order_release);
}

void MakeCounterKey()
{
    pthread_key_create(&GCounterKey, &ReturnCounterBlock);
}

FORCENOINLINE FCounterBlock* ClaimCounterBlock()
{
    FCounterBlock* Block = nullptr;
    for (FCounterBlock* Candidate = GCounterBlocks.load(std::memory_order_acquire); Candidate;
         Candidate = Candidate->Next)
    {
        bool bExpected = false;
        if (!Candidate->bInUse.load(std::memory_order_relaxed) &&
            Candidate->bInUse.compare_exchange_strong(bExpected, true, std::memory_order_acquire))
        {
            Block = Candidate;
            break;
        }
    }
    if (!Block)
    {
        Block = ::new (std::aligned_alloc(alignof(FCounterBlock), sizeof(FCounterBlock))) FCounterBlock();
        Block->Next = GCounterBlocks.load(std::memory_order_relaxed);
        while (!GCounterBlocks.compare_exchange_weak(Block->Next, Block, std::memory_order_release,
                                                     std::memory_order_relaxed))
        {}
    }
    pthread_once(&GCounterKeyOnce, &MakeCounterKey);
    pthread_setspecific(GCounterKey, Block);
    TCounterBlock = Block;
    return Block;
}

FORCEINLINE FCounterBlock& Counters()
{
    FCounterBlock* Block = TCounterBlock;
    return Block ? *Block : *ClaimCounterBlock();
}

template <typename T> FORCEINLINE void Count(std::atomic<T>& Counter, T Delta)
{
    Counter.store(Counter.load(std::memory_order_relaxed) + Delta, std::memory_order_relaxed);
}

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

// Most blocks: malloc's own alignment is the default one, so the header simply comes first.
void* FMemoryInternal::Malloc(SIZE_T Size)
{
    if (UNLIKELY(Size > SIZE_MAX - sizeof(FBlockHeader)))
    {
        OutOfMemory(Size, FMemory::DefaultAlignment);
    }
    void* SystemBlock = std::malloc(Size + sizeof(FBlockHeader));
    if (UNLIKELY(!SystemBlock))
    {
        OutOfMemory(Size, FMemory::DefaultAlignment);
    }
    CountAllocation(Size);
    FBlockHeader* Header = static_cast<FBlockHeader*>(SystemBlock);
    Header->Size = Size;
    Header->Offset = sizeof(FBlockHeader);
    Header->Alignment = FMemory::DefaultAlignment;
    return Header + 1;
}

void* FMemory::MallocOverAligned(SIZE_T Size, SIZE_T Alignment)
{
    if ((Alignment & (Alignment - 1)) != 0 || Alignment > (SIZE_T(1) << 30))
    {
        std::fprintf(stderr, "Fatal: FMemory::Malloc alignment %zu is not a power of two up to 2^30\n", Alignment);
        std::abort();
    }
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
    return Place(SystemBlock, Size, DefaultAlignment);
}

void FMemory::Free(void* Original)
{
    FMemoryInternal::Free(Original);
}

void FMemoryInternal::Free(void* Original)
{
    if (!Original)
    {
        return;
    }
    FCounterBlock& Block = Counters();
    Count(Block.Frees, uint64(1));
    Count(Block.LiveBytes, -static_cast<int64>(HeaderOf(Original)->Size));
    std::free(SystemBlockOf(Original));
}

FMemoryCounters FMemory::GetCounters()
{
    FMemoryCounters Counters;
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
