#include "HAL/Mutex.h"
#include "HAL/ConditionVariable.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct FSharedFlag
{
    FMutex Mutex;
    FConditionVariable Changed;
    bool bSet GUARDED_BY(Mutex) = false;

    void Set() EXCLUDES(Mutex)
    {
        {
            const FScopedLock Lock(Mutex);
            bSet = true;
        }
        Changed.NotifyAll();
    }
};
} // namespace

// A wait that kept the mutex would leave the other thread unable to set the flag until the timeout.
TEST(MutexTest, WaitLetsTheMutexGoUntilTheConditionHolds)
{
    FSharedFlag Flag;
    const FScopedLock Lock(Flag.Mutex);
    std::thread Setter([&Flag] { Flag.Set(); });
    const bool bSet = Flag.Changed.WaitFor(Flag.Mutex, 60.0, [&Flag]() REQUIRES(Flag.Mutex) { return Flag.bSet; });
    EXPECT_TRUE(bSet);
    EXPECT_TRUE(Flag.bSet);
    Setter.join();
}

TEST(MutexTest, WaitAnswersFalseWhenTheConditionNeverHolds)
{
    FSharedFlag Flag;
    const FScopedLock Lock(Flag.Mutex);
    EXPECT_FALSE(Flag.Changed.WaitFor(Flag.Mutex, 0.01, [&Flag]() REQUIRES(Flag.Mutex) { return Flag.bSet; }));
}

// Let go in the middle of its scope, the lock lets another thread in and does not let go again at the
// end (a second unlock is undefined; ThreadSanitizer reports it).
TEST(MutexTest, ALockLetGoEarlyIsHeldAgainOnlyWhenTaken)
{
    FSharedFlag Flag;
    {
        FScopedLock Lock(Flag.Mutex);
        Lock.Unlock();
        std::thread Setter([&Flag] { Flag.Set(); });
        Setter.join();
        Lock.Lock();
        EXPECT_TRUE(Flag.bSet);
        Flag.bSet = false;
        Lock.Unlock();
    }
    std::thread Setter([&Flag] { Flag.Set(); });
    Setter.join();
    const FScopedLock Lock(Flag.Mutex);
    EXPECT_TRUE(Flag.bSet);
}
