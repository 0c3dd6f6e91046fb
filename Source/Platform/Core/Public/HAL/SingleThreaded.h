// Whether the process still runs a single thread. While it does, no other thread can touch a reference
// count, so it may skip the locked read-modify-write, as the standard library's shared pointers do.
// The C library clears the flag before the second thread starts, and that start orders every earlier
// plain update.
#pragma once

#include "CoreTypes.h"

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
