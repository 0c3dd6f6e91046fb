// The one allocator of the process. Every buffer that may be created in one shared library and
// freed in another (strings, arrays, reference counts, delegate storage, the module's own heap)
// goes through FMemory, so it is always released by the allocator that made it.
//
//   void* Block = FMemory::Malloc(64, 32);   // 32-byte aligned
//   FMemory::Free(Block);
//
// Counters are per thread and cheap (no locked instruction); tests and benchmarks read their sum to prove that a path
// allocates nothing. Running out of memory is fatal with a clear message.
#pragma once

#include "CoreTypes.h"

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

struct FMemoryCounters
{
    uint64 Allocations = 0; // blocks handed out; a Realloc of a live block counts as one more
    uint64 Frees = 0;       // blocks given back; a Realloc of a live block counts as one more
    int64 LiveBytes = 0;    // bytes requested and not yet freed
};

struct FMemory
{
    static constexpr SIZE_T DefaultAlignment = 16;

    // Any power-of-two alignment; a size of 0 still gives a valid, unique pointer.
    static void* Malloc(SIZE_T Size, SIZE_T Alignment = DefaultAlignment);
    // Keeps the alignment the block was made with. Realloc(nullptr, N) allocates; Realloc(P, 0) frees and
    // answers null.
    static void* Realloc(void* Original, SIZE_T Size, SIZE_T Alignment = DefaultAlignment);
    // Null is fine.
    static void Free(void* Original);

    static FMemoryCounters GetCounters();

    static void Memcpy(void* Dest, const void* Src, SIZE_T Count);
    static void Memmove(void* Dest, const void* Src, SIZE_T Count);
    static void Memzero(void* Dest, SIZE_T Count);

private:
    // Malloc past the default alignment: the header goes where the alignment leaves room for it.
    static void* MallocOverAligned(SIZE_T Size, SIZE_T Alignment);
};

// Constructs a T in memory from FMemory; pair with DeleteWithFMemory.
template <typename T, typename... ArgTypes> T* NewWithFMemory(ArgTypes&&... Args)
{
    void* Block =
        FMemory::Malloc(sizeof(T), alignof(T) > FMemory::DefaultAlignment ? alignof(T) : FMemory::DefaultAlignment);
    return ::new (Block) T(std::forward<ArgTypes>(Args)...);
}

// Destroys through the virtual destructor when there is one and frees the whole object, also when
// Object points at a base subobject.
template <typename T> void DeleteWithFMemory(T* Object)
{
    if (!Object)
    {
        return;
    }
    void* Block;
    if constexpr (std::is_polymorphic_v<T>)
    {
        Block = const_cast<void*>(dynamic_cast<const volatile void*>(Object));
    }
    else
    {
        Block = const_cast<void*>(static_cast<const volatile void*>(Object));
    }
    Object->~T();
    FMemory::Free(Block);
}
