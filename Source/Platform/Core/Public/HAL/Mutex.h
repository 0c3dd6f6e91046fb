// FMutex: a mutex whose rules the compiler checks (HAL/ThreadSafety.h). It is held only through a
// FScopedLock, so every hold has a scope the analysis sees, and waited on with FConditionVariable.
//
//   mutable FMutex Mutex;
//   TArray<FLine> Lines GUARDED_BY(Mutex);
//   ...
//   const FScopedLock Lock(Mutex);
//   Lines.Add(Line);
//
// Not recursive. Constant-initialised, so a global one is usable from static initialisation on.
#pragma once

#include "CoreTypes.h"
#include "HAL/ThreadSafety.h"

#include <mutex>

class CAPABILITY("mutex") FMutex
{
public:
    constexpr FMutex() = default;

private:
    friend class FScopedLock;
    friend class FConditionVariable;

    void Lock() ACQUIRE() { Native.lock(); }
    void Unlock() RELEASE() { Native.unlock(); }

    std::mutex Native;
};

// Holds a mutex from its construction to its destruction.
class SCOPED_CAPABILITY FScopedLock
{
public:
    explicit FScopedLock(FMutex& InMutex) ACQUIRE(InMutex) : Mutex(InMutex) { Mutex.Lock(); }
    ~FScopedLock() RELEASE()
    {
        if (bHeld)
        {
            Mutex.Unlock();
        }
    }
    FScopedLock(const FScopedLock&) = delete;
    FScopedLock& operator=(const FScopedLock&) = delete;

    // For a stretch in the middle of the scope that must not hold the lock (a commit others wait for).
    void Unlock() RELEASE()
    {
        Mutex.Unlock();
        bHeld = false;
    }
    void Lock() ACQUIRE()
    {
        Mutex.Lock();
        bHeld = true;
    }

private:
    FMutex& Mutex;
    bool bHeld = true;
};
