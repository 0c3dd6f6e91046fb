// Whether the process still runs a single thread. While it does, no other thread can touch a counter,
// so hot counters may skip the locked read-modify-write, as the standard library's shared pointers do.
// The C library clears the flag before the second thread starts, and that start orders every earlier
// plain update.
#pragma once

#include "CoreTypes.h"

#include <atomic>

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define PTL_HAS_SINGLE_THREADED_FLAG 1
#else
#define PTL_HAS_SINGLE_THREADED_FLAG 0
#endif

FORCEINLINE bool IsProcessSingleThreaded()
{
#if PTL_HAS_SINGLE_THREADED_FLAG
    return __libc_single_threaded != 0;
#else
    return false;
#endif
}

// Adds Delta to a statistics counter: a plain update while single-threaded, a relaxed atomic one after.
template <typename T> FORCEINLINE void AddToCounter(std::atomic<T>& Counter, T Delta)
{
    if (IsProcessSingleThreaded())
    {
        Counter.store(Counter.load(std::memory_order_relaxed) + Delta, std::memory_order_relaxed);
    }
    else
    {
        Counter.fetch_add(Delta, std::memory_order_relaxed);
    }
}
