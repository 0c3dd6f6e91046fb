// Counts the mutex locks this thread takes while a piece of code runs, for tests that prove a frame
// takes none. It stands in for pthread_mutex_lock and pthread_mutex_trylock, which every std::mutex
// of the platform ends in, and passes each call on. Under a sanitizer, which intercepts the same
// functions itself, nothing is counted (PTL_COUNTS_LOCKS is 0).
//
//   int64 Locks = 0;
//   { FScopedLockCount Count(Locks); RunFrames(600); }
//   if (PTL_COUNTS_LOCKS) { EXPECT_EQ(Locks, 0); }
//
// The functions are defined here: include this header in one source file of a test binary only.
#pragma once

#include "CoreTypes.h"

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PTL_COUNTS_LOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PTL_COUNTS_LOCKS 0
#else
#define PTL_COUNTS_LOCKS 1
#endif
#else
#define PTL_COUNTS_LOCKS 1
#endif

namespace LockCounter
{
inline thread_local int64* Target = nullptr;
} // namespace LockCounter

// Adds this thread's locks to OutLocks for its lifetime.
class FScopedLockCount
{
public:
    explicit FScopedLockCount(int64& OutLocks) { LockCounter::Target = &OutLocks; }
    ~FScopedLockCount() { LockCounter::Target = nullptr; }
    FScopedLockCount(const FScopedLockCount&) = delete;
    FScopedLockCount& operator=(const FScopedLockCount&) = delete;
};

#if PTL_COUNTS_LOCKS
namespace LockCounter
{
using FLockFunction = int (*)(pthread_mutex_t*);
// Resolved without a guarded static, whose guard might itself lock.
inline std::atomic<FLockFunction> NextLock{nullptr};
inline std::atomic<FLockFunction> NextTryLock{nullptr};

inline FLockFunction Resolve(std::atomic<FLockFunction>& Slot, const char* Name)
{
    FLockFunction Function = Slot.load(std::memory_order_acquire);
    if (!Function)
    {
        Function = reinterpret_cast<FLockFunction>(dlsym(RTLD_NEXT, Name));
        Slot.store(Function, std::memory_order_release);
    }
    return Function;
}

inline void Count()
{
    if (Target)
    {
        ++*Target;
    }
}
} // namespace LockCounter

extern "C" int pthread_mutex_lock(pthread_mutex_t* Mutex) noexcept
{
    LockCounter::Count();
    return LockCounter::Resolve(LockCounter::NextLock, "pthread_mutex_lock")(Mutex);
}

extern "C" int pthread_mutex_trylock(pthread_mutex_t* Mutex) noexcept
{
    LockCounter::Count();
    return LockCounter::Resolve(LockCounter::NextTryLock, "pthread_mutex_trylock")(Mutex);
}
#endif
