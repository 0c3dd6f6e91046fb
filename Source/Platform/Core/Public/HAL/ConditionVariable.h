// FConditionVariable: waits, under an FMutex the caller holds, for another thread to make a condition
// true. The mutex is let go while waiting and held again on return, so the analysis sees it held
// throughout. Spurious wake-ups happen: test the condition, or use WaitFor, which does.
//
//   const FScopedLock Lock(Mutex);
//   const bool bDone = Changed.WaitFor(Mutex, 2.0, [this]() REQUIRES(Mutex) { return bDone; });
//
// The lambda runs with the mutex held; it says so (REQUIRES) to read guarded members.
#pragma once

#include "CoreTypes.h"
#include "HAL/Mutex.h"
#include "HAL/ThreadSafety.h"

#include <chrono>
#include <condition_variable>
#include <utility>

class FConditionVariable
{
public:
    void NotifyOne() { Native.notify_one(); }
    void NotifyAll() { Native.notify_all(); }

    void Wait(FMutex& Mutex) REQUIRES(Mutex)
    {
        FHeld Held{Mutex};
        Native.wait(Held);
    }
    // Until Done() answers true or TimeoutSeconds of real time passed; answers Done()'s last answer.
    template <typename PredicateType>
    bool WaitFor(FMutex& Mutex, double TimeoutSeconds, PredicateType&& Done) REQUIRES(Mutex)
    {
        FHeld Held{Mutex};
        return Native.wait_for(Held, std::chrono::duration<double>(TimeoutSeconds), std::forward<PredicateType>(Done));
    }

private:
    // The caller's hold, which the standard wait lets go and takes again (so the standard's names).
    struct FHeld
    {
        FMutex& Mutex;
        void lock() ACQUIRE(Mutex) { Mutex.Lock(); }
        void unlock() RELEASE(Mutex) { Mutex.Unlock(); }
    };

    std::condition_variable_any Native;
};
