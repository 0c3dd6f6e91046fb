/*
 * Checks that a redirector passes each message and flush on to its devices, also while the device
 * list changes. FActionDevice can run code from inside Serialize, which lets a device edit the
 * list in the middle of a delivery. The redirector keeps plain pointers to devices it does not
 * own, so a device must be removed before it is destroyed. Single-threaded tests use a redirector
 * of their own, while the thread tests go through GLog to cover logging and list changes from
 * several threads at once.
 */
#include "Logging/OutputDeviceRedirector.h"

#include "HAL/Memory.h"
#include "Logging/LogMacros.h"
#include "Logging/OutputDeviceMemory.h"

#include "Platform/Core/Strings/StringPrinters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogRedirectorTest, Log, VeryVerbose);

namespace
{
// Counts calls and runs an optional action from inside Serialize.
class FActionDevice : public FOutputDevice
{
public:
    void Serialize(const TCHAR*, ELogVerbosity::Type, const FName&) override
    {
        // The count comes first because the action may delete this device, after which no member
        // may be touched.
        ++Calls;
        if (Action)
        {
            Action(*this);
        }
    }
    void Flush() override { ++Flushes; }

    int32 Calls = 0;
    int32 Flushes = 0;
    std::function<void(FActionDevice&)> Action;
};

// A redirector of the test's own, so a failing test leaves GLog as it was.
class OutputDeviceRedirectorTest : public ::testing::Test
{
protected:
    FOutputDeviceRedirector Redirector;
    const FName Category{TEXT("LogRedirectorTest")};
};
} // namespace

TEST_F(OutputDeviceRedirectorTest, AddRemoveAndQuery)
{
    FActionDevice First;
    FActionDevice Second;
    EXPECT_FALSE(Redirector.HasOutputDevices());
    Redirector.AddOutputDevice(&First);
    Redirector.AddOutputDevice(&First); // once only
    Redirector.AddOutputDevice(nullptr);
    Redirector.AddOutputDevice(&Redirector); // would loop forever
    EXPECT_TRUE(Redirector.IsRedirectingTo(&First));
    EXPECT_FALSE(Redirector.IsRedirectingTo(&Second));
    EXPECT_FALSE(Redirector.IsRedirectingTo(nullptr));
    EXPECT_FALSE(Redirector.IsRedirectingTo(&Redirector));

    Redirector.Serialize(TEXT("one"), ELogVerbosity::Log, Category);
    // A single call shows that the second AddOutputDevice made no second entry.
    EXPECT_EQ(First.Calls, 1);

    Redirector.AddOutputDevice(&Second);
    Redirector.RemoveOutputDevice(&First);
    Redirector.RemoveOutputDevice(&First); // already gone
    Redirector.RemoveOutputDevice(nullptr);
    Redirector.Serialize(TEXT("two"), ELogVerbosity::Log, Category);
    Redirector.Flush();
    // First was removed before the second message and the flush, so its counts stay as they were.
    EXPECT_EQ(First.Calls, 1);
    EXPECT_EQ(First.Flushes, 0);
    EXPECT_EQ(Second.Calls, 1);
    EXPECT_EQ(Second.Flushes, 1);
    EXPECT_FALSE(Redirector.IsRedirectingTo(&First));

    Redirector.RemoveOutputDevice(&Second);
    EXPECT_FALSE(Redirector.HasOutputDevices());
}

TEST_F(OutputDeviceRedirectorTest, DeviceRemovesItselfAndAddsAnotherInsideSerialize)
{
    FActionDevice Before;
    FActionDevice SelfRemover;
    FActionDevice After;
    FActionDevice Newcomer;
    // Queries see both changes at once, even though the delivery in progress does not include the
    // newcomer.
    SelfRemover.Action = [&](FActionDevice& Self) {
        Redirector.RemoveOutputDevice(&Self);
        Redirector.AddOutputDevice(&Newcomer);
        EXPECT_FALSE(Redirector.IsRedirectingTo(&Self));
        EXPECT_TRUE(Redirector.IsRedirectingTo(&Newcomer));
    };
    Redirector.AddOutputDevice(&Before);
    Redirector.AddOutputDevice(&SelfRemover);
    Redirector.AddOutputDevice(&After);

    Redirector.Serialize(TEXT("first"), ELogVerbosity::Log, Category);
    // Nobody is skipped or called twice; the newcomer waits for the next message.
    EXPECT_EQ(Before.Calls, 1);
    EXPECT_EQ(SelfRemover.Calls, 1);
    EXPECT_EQ(After.Calls, 1);
    EXPECT_EQ(Newcomer.Calls, 0);

    Redirector.Serialize(TEXT("second"), ELogVerbosity::Log, Category);
    EXPECT_EQ(Before.Calls, 2);
    // SelfRemover left during the first message, so its count stays at 1 while the others reach 2
    // and Newcomer gets its first call.
    EXPECT_EQ(SelfRemover.Calls, 1);
    EXPECT_EQ(After.Calls, 2);
    EXPECT_EQ(Newcomer.Calls, 1);

    Redirector.RemoveOutputDevice(&Before);
    Redirector.RemoveOutputDevice(&After);
    Redirector.RemoveOutputDevice(&Newcomer);
    EXPECT_FALSE(Redirector.HasOutputDevices());
}

TEST_F(OutputDeviceRedirectorTest, DeviceRemovesOthersAndDestroysItselfInsideSerialize)
{
    FActionDevice Victim;
    FActionDevice Survivor;
    // Made with FMemory so that the test's leak check (ASan) would see a double free or a leak.
    FActionDevice* Doomed = NewWithFMemory<FActionDevice>();
    // The device takes itself off the list before it is deleted; otherwise the redirector would
    // keep a pointer to freed memory. Victim stands behind it in the list, so its removal takes
    // effect before its turn in the same message.
    Doomed->Action = [&](FActionDevice& Self) {
        Redirector.RemoveOutputDevice(&Victim);
        Redirector.RemoveOutputDevice(&Self);
        DeleteWithFMemory(&Self);
    };
    Redirector.AddOutputDevice(Doomed);
    Redirector.AddOutputDevice(&Victim);
    Redirector.AddOutputDevice(&Survivor);

    Redirector.Serialize(TEXT("once"), ELogVerbosity::Log, Category);
    EXPECT_EQ(Victim.Calls, 0); // removed before its turn
    EXPECT_EQ(Survivor.Calls, 1);
    EXPECT_TRUE(Redirector.IsRedirectingTo(&Survivor));
    EXPECT_FALSE(Redirector.IsRedirectingTo(&Victim));

    // The second delivery walks the list after the removals, where only Survivor is left.
    Redirector.Serialize(TEXT("again"), ELogVerbosity::Log, Category);
    EXPECT_EQ(Survivor.Calls, 2);
    Redirector.RemoveOutputDevice(&Survivor);
}

TEST_F(OutputDeviceRedirectorTest, RemovedAndAddedBackInsideOneMessageIsCalledOnceLater)
{
    FActionDevice Juggler;
    FActionDevice Other;
    // The device leaves and rejoins during its own call. The new entry counts as a newcomer, so
    // message "one" does not reach it twice. The action then clears itself, and message "two" is
    // delivered normally, which brings Calls to 2.
    Juggler.Action = [&](FActionDevice& Self) {
        Redirector.RemoveOutputDevice(&Self);
        Redirector.AddOutputDevice(&Self);
        Self.Action = nullptr;
    };
    Redirector.AddOutputDevice(&Juggler);
    Redirector.AddOutputDevice(&Other);
    Redirector.Serialize(TEXT("one"), ELogVerbosity::Log, Category);
    EXPECT_EQ(Juggler.Calls, 1);
    Redirector.Serialize(TEXT("two"), ELogVerbosity::Log, Category);
    EXPECT_EQ(Juggler.Calls, 2);
    EXPECT_EQ(Other.Calls, 2);
    Redirector.RemoveOutputDevice(&Juggler);
    // One removal is enough, which shows that rejoining left no second entry.
    EXPECT_FALSE(Redirector.IsRedirectingTo(&Juggler));
    Redirector.RemoveOutputDevice(&Other);
    EXPECT_FALSE(Redirector.HasOutputDevices());
}

TEST_F(OutputDeviceRedirectorTest, LoggingFromInsideADeviceIsCutOffInsteadOfRecursingForever)
{
    FActionDevice Echo;
    // Every delivery sends another message from inside the device, so the depth grows by one per
    // call. Calls ends equal to MaxNestedDispatch because the message that would go one level
    // deeper is dropped.
    Echo.Action = [&](FActionDevice&) { Redirector.Serialize(TEXT("echo"), ELogVerbosity::Log, Category); };
    Redirector.AddOutputDevice(&Echo);
    Redirector.Serialize(TEXT("start"), ELogVerbosity::Log, Category);
    EXPECT_EQ(Echo.Calls, FOutputDeviceRedirector::MaxNestedDispatch);
    Redirector.RemoveOutputDevice(&Echo);
}

TEST_F(OutputDeviceRedirectorTest, DeliveringAMessageAllocatesNothing)
{
    FActionDevice First;
    FActionDevice Second;
    Redirector.AddOutputDevice(&First);
    Redirector.AddOutputDevice(&Second);
    // One delivery before measuring lets any first-use allocation happen outside the counted
    // stretch.
    Redirector.Serialize(TEXT("warm up"), ELogVerbosity::Log, Category);

    const FMemoryCounters Before = FMemory::GetCounters();
    for (int32 Index = 0; Index < 100; ++Index)
    {
        Redirector.Serialize(TEXT("steady"), ELogVerbosity::Warning, Category);
    }
    // The flush lies inside the measured stretch, so it may not allocate either.
    Redirector.Flush();
    const FMemoryCounters After = FMemory::GetCounters();
    EXPECT_EQ(After.Allocations, Before.Allocations);
    // The warm-up message and the 100 in the loop make 101.
    EXPECT_EQ(First.Calls, 101);
    Redirector.RemoveOutputDevice(&First);
    Redirector.RemoveOutputDevice(&Second);
}

TEST(OutputDeviceRedirectorThreadTest, EightThreadsLogAtOnceAndEveryMessageArrivesWhole)
{
    constexpr int32 NumThreads = 8;
    constexpr int32 MessagesPerThread = 500;
    // GLog is shared, so the filter keeps lines of other categories out of the exact count below.
    FScopedLogCapture Capture(FName(TEXT("LogRedirectorTest")));

    std::atomic<int32> Ready{0};
    std::vector<std::thread> Threads;
    for (int32 Thread = 0; Thread < NumThreads; ++Thread)
    {
        // Thread is captured by value because the loop variable changes while the new thread runs.
        // Ready is shared and captured by reference.
        Threads.emplace_back([Thread, &Ready] {
            // Start together so the messages really overlap.
            Ready.fetch_add(1);
            while (Ready.load() < NumThreads)
            {}
            for (int32 Message = 0; Message < MessagesPerThread; ++Message)
            {
                CORE_LOG(LogRedirectorTest, Log, TEXT("thread %d message %d"), Thread, Message);
            }
        });
    }
    for (std::thread& Thread : Threads)
    {
        // All senders must have finished before the lines are counted: 8 threads with 500 messages
        // each make 4000.
        Thread.join();
    }

    const TArray<FLogLine> Lines = Capture.Lines();
    ASSERT_EQ(Lines.Num(), NumThreads * MessagesPerThread);
    // Each thread's messages arrive whole and in the order that thread sent them.
    int32 NextMessage[NumThreads] = {};
    // Threads may interleave freely, but each one's numbers must rise without a gap. If message 5
    // of thread 3 arrived while 4 was expected, the comparison would fail. Together with the total
    // of 4000, this rules out lost and repeated messages.
    for (const FLogLine& Line : Lines)
    {
        int Thread = -1;
        int Message = -1;
        ASSERT_EQ(std::sscanf(Line.Text.ToUtf8().Get(), "thread %d message %d", &Thread, &Message), 2)
            << Line.Text.ToUtf8().Get();
        // Thread is used as an array index next, so its range must be asserted first.
        ASSERT_TRUE(Thread >= 0 && Thread < NumThreads);
        EXPECT_EQ(Message, NextMessage[Thread]);
        NextMessage[Thread] = Message + 1;
    }
}

TEST(OutputDeviceRedirectorThreadTest, DevicesComeAndGoWhileOtherThreadsLog)
{
    constexpr int32 NumLoggers = 4;
    std::atomic<bool> bStop{false};
    std::vector<std::thread> Loggers;
    for (int32 Thread = 0; Thread < NumLoggers; ++Thread)
    {
        Loggers.emplace_back([&bStop] {
            while (!bStop.load())
            {
                CORE_LOG(LogRedirectorTest, Log, TEXT("busy"));
            }
        });
    }
    for (int32 Round = 0; Round < 200; ++Round)
    {
        // The device lives for one round only. A logger still inside its Serialize after
        // RemoveOutputDevice returned would be using a destroyed object.
        FOutputDeviceMemory Device;
        GLog->AddOutputDevice(&Device);
        GLog->RemoveOutputDevice(&Device);
        // Once removed, the device is not being called, so destroying it here is safe.
    }
    bStop.store(true);
    // The loggers refer to the local bStop, so they must end before this function does.
    for (std::thread& Thread : Loggers)
    {
        Thread.join();
    }
    // There is no value to compare. The test passes by getting here, and a failure would show as a
    // crash, a hang or a sanitizer report.
    SUCCEED();
}
