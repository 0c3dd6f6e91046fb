/*
 * Checks when FTSTicker calls its entries, when it drops them and what it releases then. Tests add
 * callbacks that write to local counters, advance time by calling Tick with chosen frame lengths,
 * and compare the calls and GetNumTickers with a count worked out by hand. Much of the effort goes
 * into changes made while a Tick is running: callbacks that remove themselves or others, add
 * entries, or hold objects whose destructors do so. Handles may outlive their entry and even their
 * ticker, and removing through such a handle does nothing.
 */
#include "Ticker/Ticker.h"

#include "HAL/Memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Counts its lives, so a test sees when the ticker lets go of what a callback holds.
struct FTracked
{
    // Only the default constructor counts up while the destructor always counts down, so these
    // objects must be held through shared references and not copied.
    static inline int32 NumAlive = 0;
    FTracked() { ++NumAlive; }
    ~FTracked() { --NumAlive; }
};

// Builds a callback that counts its calls and answers bKeep; with false it is dropped after the
// first call. Calls is captured by reference and has to stay alive as long as the entry can run.
FTickerDelegate Counting(int32& Calls, bool bKeep = true)
{
    return FTickerDelegate::CreateLambda([&Calls, bKeep](float) {
        ++Calls;
        return bKeep;
    });
}
} // namespace

TEST(TickerTest, TheCoreTickerIsOneObject)
{
    EXPECT_EQ(&FTSTicker::GetCoreTicker(), &FTSTicker::GetCoreTicker());
    FTSTicker& Core = FTSTicker::GetCoreTicker();
    // The core ticker is shared by the whole process and may already have entries, so the test
    // measures from here instead of assuming zero.
    const int32 Before = Core.GetNumTickers();
    int32 Calls = 0;
    const FTSTicker::FDelegateHandle Handle = Core.AddTicker(Counting(Calls));
    EXPECT_EQ(Core.GetNumTickers(), Before + 1);
    Core.Tick(0.016f);
    EXPECT_EQ(Calls, 1);
    // Needed for more than the check below: the callback refers to the local Calls and would
    // outlive it in the shared ticker.
    FTSTicker::RemoveTicker(Handle);
    EXPECT_EQ(Core.GetNumTickers(), Before);
}

TEST(TickerTest, CallsEachDueEntryWithTheFrameTime)
{
    FTSTicker Ticker;
    std::vector<float> Seen;
    Ticker.AddTicker(FTickerDelegate::CreateLambda([&Seen](float DeltaTime) {
        Seen.push_back(DeltaTime);
        return true;
    }));
    Ticker.Tick(0.5f);
    Ticker.Tick(0.25f);
    Ticker.Tick(0.0f);
    EXPECT_EQ(Seen, (std::vector<float>{0.5f, 0.25f, 0.0f}));
}

TEST(TickerTest, DelaysSpaceTheCalls)
{
    // Binary fractions only, so the sums are exact.
    const struct
    {
        // The row with delay 0.75 and frames of 0.5 shows the rescheduling. The entry first runs
        // at time 1.0, on tick 2, and is next due at 1.0 + 0.75 = 1.75, so it runs at 2.0, on tick
        // 4. Counting from the due time would give 1.5 and a call on tick 3.
        float Delay;
        float DeltaTime;
        int32 NumTicks;
        std::vector<int32> CalledOnTicks; // counted from 1
    } Cases[] = {
        {0.0f, 0.25f, 4, {1, 2, 3, 4}},
        {0.0f, 0.0f, 3, {1, 2, 3}},    // delay 0 means every frame, even a frame of no time
        {1.0f, 0.25f, 12, {4, 8, 12}}, // due exactly when the delay has passed
        {1.0f, 0.5f, 6, {2, 4, 6}},
        {0.75f, 0.5f, 6, {2, 4, 6}}, // rescheduled from the frame that ran it
        {0.5f, 1.0f, 3, {1, 2, 3}},  // frames longer than the delay: once per frame
        {2.0f, 0.5f, 3, {}},         // not yet due
    };
    for (const auto& Case : Cases)
    {
        FTSTicker Ticker;
        std::vector<int32> CalledOn;
        // Declared outside the loop because the callback reads it by reference to record the frame
        // it runs in.
        int32 TickNumber = 0;
        Ticker.AddTicker(FTickerDelegate::CreateLambda([&CalledOn, &TickNumber](float) {
                             CalledOn.push_back(TickNumber);
                             return true;
                         }),
                         Case.Delay);
        for (TickNumber = 1; TickNumber <= Case.NumTicks; ++TickNumber)
        {
            Ticker.Tick(Case.DeltaTime);
        }
        EXPECT_EQ(CalledOn, Case.CalledOnTicks) << "delay " << Case.Delay << ", frames of " << Case.DeltaTime;
    }
}

TEST(TickerTest, EntriesRunInTheOrderAdded)
{
    FTSTicker Ticker;
    std::string Order;
    for (char Letter : {'a', 'b', 'c'})
    {
        Ticker.AddTicker(FTickerDelegate::CreateLambda([&Order, Letter](float) {
            Order += Letter;
            return true;
        }));
    }
    Ticker.Tick(0.1f);
    // The second Tick shows that running the entries does not reorder them.
    Ticker.Tick(0.1f);
    EXPECT_EQ(Order, "abcabc");
}

TEST(TickerTest, ACallbackAnsweringFalseIsRemoved)
{
    FTSTicker Ticker;
    int32 Once = 0;
    int32 Always = 0;
    const FTSTicker::FDelegateHandle OnceHandle = Ticker.AddTicker(Counting(Once, false));
    Ticker.AddTicker(Counting(Always));
    EXPECT_EQ(Ticker.GetNumTickers(), 2);

    Ticker.Tick(0.1f);
    EXPECT_EQ(Ticker.GetNumTickers(), 1);
    // The handle does not keep the entry alive; it turns invalid as soon as the ticker drops it.
    EXPECT_FALSE(OnceHandle.IsValid());
    Ticker.Tick(0.1f);
    EXPECT_EQ(Once, 1);
    EXPECT_EQ(Always, 2);
    FTSTicker::RemoveTicker(OnceHandle); // stale: harmless
    EXPECT_EQ(Ticker.GetNumTickers(), 1);
}

TEST(TickerTest, RemoveTickerEndsTheCallsAndIgnoresStaleHandles)
{
    FTSTicker Ticker;
    int32 Calls = 0;
    const FTSTicker::FDelegateHandle Handle = Ticker.AddTicker(Counting(Calls));
    Ticker.Tick(0.1f);
    // Static, with no ticker named: the handle alone leads to the entry.
    FTSTicker::RemoveTicker(Handle);
    EXPECT_EQ(Ticker.GetNumTickers(), 0);
    EXPECT_FALSE(Handle.IsValid());
    Ticker.Tick(0.1f);
    EXPECT_EQ(Calls, 1);

    FTSTicker::RemoveTicker(Handle);
    // A default handle names no entry and is ignored like a stale one.
    FTSTicker::RemoveTicker(FTSTicker::FDelegateHandle());
    EXPECT_EQ(Ticker.GetNumTickers(), 0);
}

TEST(TickerTest, RemovalReleasesWhatTheCallbackHolds)
{
    FTSTicker Ticker;
    {
        const TSharedRef<FTracked> Held = MakeShared<FTracked>();
        const FTSTicker::FDelegateHandle Removed =
            Ticker.AddTicker(FTickerDelegate::CreateLambda([Held](float) { return true; }));
        Ticker.AddTicker(FTickerDelegate::CreateLambda([Held](float) { return false; }));
        // Held itself and the two captured copies make 3. ASSERT is used because the later counts
        // only make sense from this starting point.
        ASSERT_EQ(Held.GetSharedReferenceCount(), 3);

        FTSTicker::RemoveTicker(Removed);
        EXPECT_EQ(Held.GetSharedReferenceCount(), 2) << "removed outside a Tick: released at once";
        Ticker.Tick(0.1f);
        EXPECT_EQ(Held.GetSharedReferenceCount(), 1) << "answered false: released by the end of the Tick";
    }
    EXPECT_EQ(FTracked::NumAlive, 0);
}

TEST(TickerTest, ACallbackMayRemoveItself)
{
    FTSTicker Ticker;
    int32 Calls = 0;
    // Declared first so that the lambda can refer to it. It is still empty while the entry is
    // being added and is filled before the first Tick reads it.
    FTSTicker::FDelegateHandle Self;
    Self = Ticker.AddTicker(FTickerDelegate::CreateLambda([&Calls, &Self](float) {
        ++Calls;
        FTSTicker::RemoveTicker(Self);
        return true; // removal wins over the answer
    }));
    Ticker.Tick(0.1f);
    Ticker.Tick(0.1f);
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Ticker.GetNumTickers(), 0);
}

TEST(TickerTest, ACallbackMayRemoveItselfAndAnswerFalse)
{
    FTSTicker Ticker;
    int32 Calls = 0;
    int32 Other = 0;
    FTSTicker::FDelegateHandle Self;
    Self = Ticker.AddTicker(FTickerDelegate::CreateLambda([&Calls, &Self](float) {
        ++Calls;
        FTSTicker::RemoveTicker(Self);
        return false;
    }));
    Ticker.AddTicker(Counting(Other));
    Ticker.Tick(0.1f);
    // The entry is ended twice, by RemoveTicker and by its answer, but may be subtracted once
    // only: 2 - 1 leaves 1.
    EXPECT_EQ(Ticker.GetNumTickers(), 1) << "counted once";
    Ticker.Tick(0.1f);
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Other, 2);
}

TEST(TickerTest, ACallbackMayRemoveOtherEntries)
{
    FTSTicker Ticker;
    std::string Order;
    FTSTicker::FDelegateHandle Handles[4];
    // Adds entry Index, which writes its digit and then removes entry RemovesIndex, or nothing for
    // -1. Handles is read when the callback runs, so an entry can name one that is added after it.
    auto Add = [&](int32 Index, int32 RemovesIndex) {
        Handles[Index] = Ticker.AddTicker(FTickerDelegate::CreateLambda([&Order, &Handles, Index, RemovesIndex](float) {
            Order += char('0' + Index);
            if (RemovesIndex >= 0)
            {
                FTSTicker::RemoveTicker(Handles[RemovesIndex]);
            }
            return true;
        }));
    };
    Add(0, -1);
    Add(1, 3); // removes one that has not run yet this Tick: it is not called
    Add(2, 0); // removes one that already ran
    Add(3, -1);
    Ticker.Tick(0.1f);
    EXPECT_EQ(Order, "012");
    EXPECT_EQ(Ticker.GetNumTickers(), 2);
    Order.clear();
    // Entries 1 and 2 now remove the same targets again through stale handles, which must change
    // nothing.
    Ticker.Tick(0.1f);
    EXPECT_EQ(Order, "12");
}

TEST(TickerTest, EntriesAddedDuringATickFirstRunOnTheNext)
{
    FTSTicker Ticker;
    int32 Added = 0;
    int32 Spawns = 0;
    Ticker.AddTicker(FTickerDelegate::CreateLambda([&](float) {
        ++Spawns;
        // Enough additions to make the array grow while it is being walked.
        for (int32 Index = 0; Index < 20; ++Index)
        {
            // The callback making these additions is itself stored in the ticker, so growing the
            // storage must not pull it away while it runs.
            Ticker.AddTicker(Counting(Added));
        }
        return false;
    }));
    Ticker.Tick(0.1f);
    EXPECT_EQ(Added, 0);
    // The spawning entry answered false, so 1 + 20 - 1 = 20.
    EXPECT_EQ(Ticker.GetNumTickers(), 20);
    Ticker.Tick(0.1f);
    EXPECT_EQ(Added, 20);
    EXPECT_EQ(Spawns, 1);
}

TEST(TickerTest, ADelayAddedDuringATickCountsFromThatTick)
{
    FTSTicker Ticker;
    int32 Calls = 0;
    // Moves the ticker's clock away from zero. A delay wrongly counted from zero would then be
    // overdue at once and show up as an early call.
    Ticker.Tick(5.0f);
    Ticker.AddTicker(FTickerDelegate::CreateLambda([&](float) {
        Ticker.AddTicker(Counting(Calls), 1.0f);
        return false;
    }));
    Ticker.Tick(0.5f); // adds at ticker time 5.5: due at 6.5
    // Ticker time is now 6.0. An entry whose delay counted from the previous frame's time, 5.0,
    // would already run here.
    Ticker.Tick(0.5f);
    EXPECT_EQ(Calls, 0);
    Ticker.Tick(0.5f);
    EXPECT_EQ(Calls, 1);
}

TEST(TickerTest, DestructorsRunByARemovalMayChangeTheTicker)
{
    // What a callback holds dies when its entry goes; its destructor may remove and add entries.
    struct FReentrant
    {
        FReentrant(FTSTicker* InTicker, FTSTicker::FDelegateHandle InToRemove, int32* InAddedCalls)
            : Ticker(InTicker), ToRemove(InToRemove), AddedCalls(InAddedCalls)
        {}
        FTSTicker* Ticker;
        FTSTicker::FDelegateHandle ToRemove;
        int32* AddedCalls;
        ~FReentrant()
        {
            // Runs while the ticker is letting go of the callback that held this object, so both
            // calls reach the ticker in the middle of its own Tick.
            FTSTicker::RemoveTicker(ToRemove);
            Ticker->AddTicker(Counting(*AddedCalls));
        }
    };

    FTSTicker Ticker;
    int32 Victim = 0;
    int32 Survivor = 0;
    int32 AddedCalls = 0;
    const FTSTicker::FDelegateHandle VictimHandle = Ticker.AddTicker(Counting(Victim));
    {
        // The block ends right after the entry is added, which leaves the callback as the only
        // owner. The destructor therefore runs exactly when the ticker drops that entry.
        const TSharedRef<FReentrant> Reentrant = MakeShared<FReentrant>(&Ticker, VictimHandle, &AddedCalls);
        Ticker.AddTicker(FTickerDelegate::CreateLambda([Reentrant](float) { return false; }));
    }
    Ticker.AddTicker(Counting(Survivor));

    // The victim runs first and counts 1. The second entry then answers false, and its destructor
    // removes the victim and adds a new entry, which has to wait for the next Tick. That one calls
    // the survivor a second time and the new entry once.
    Ticker.Tick(0.1f);
    EXPECT_EQ(Ticker.GetNumTickers(), 2) << "the survivor and the entry the destructor added";
    EXPECT_FALSE(VictimHandle.IsValid());
    Ticker.Tick(0.1f);
    EXPECT_EQ(Victim, 1);
    EXPECT_EQ(Survivor, 2);
    EXPECT_EQ(AddedCalls, 1);
}

TEST(TickerTest, DestroyingTheTickerReleasesEverythingWithoutCalling)
{
    int32 Calls = 0;
    // Lives outside the block so that it can be tried after its ticker has been destroyed.
    FTSTicker::FDelegateHandle Handle;
    {
        FTSTicker Ticker;
        // Destroyed before Ticker, so from then on the callback holds the last reference and
        // NumAlive reaches 0 only if the ticker releases it.
        const TSharedRef<FTracked> Held = MakeShared<FTracked>();
        Handle = Ticker.AddTicker(FTickerDelegate::CreateLambda([&Calls, Held](float) {
            ++Calls;
            return true;
        }));
    }
    EXPECT_EQ(Calls, 0);
    EXPECT_EQ(FTracked::NumAlive, 0);
    EXPECT_FALSE(Handle.IsValid());
    FTSTicker::RemoveTicker(Handle); // its ticker is gone: harmless
}

TEST(TickerTest, AnEntryWhoseSharedObjectIsGoneIsDropped)
{
    struct FListener
    {
        int32 Calls = 0;
        bool OnTick(float)
        {
            ++Calls;
            return true;
        }
    };
    FTSTicker Ticker;
    TSharedPtr<FListener> Listener = MakeShared<FListener>();
    // CreateSP does not keep the listener alive: resetting Listener below destroys it, and the
    // next Tick finds the object gone and drops the entry instead of calling it.
    Ticker.AddTicker(FTickerDelegate::CreateSP(Listener.ToSharedRef(), &FListener::OnTick));
    Ticker.Tick(0.1f);
    EXPECT_EQ(Listener->Calls, 1);
    Listener.Reset();
    Ticker.Tick(0.1f);
    EXPECT_EQ(Ticker.GetNumTickers(), 0);
}

TEST(TickerTest, ATickThatAddsAndRemovesNothingAllocatesNothing)
{
    FTSTicker Ticker;
    int32 EveryFrame = 0;
    int32 Delayed = 0;
    float Total = 0.0f;
    Ticker.AddTicker(Counting(EveryFrame));
    Ticker.AddTicker(Counting(Delayed), 0.5f);
    Ticker.AddTicker(FTickerDelegate::CreateLambda([&Total](float DeltaTime) {
        Total += DeltaTime;
        return true;
    }));
    // Runs every callback path that is due once before the counters are read, so that any
    // first-time allocation falls outside the measurement.
    Ticker.Tick(0.0f);

    const FMemoryCounters Before = FMemory::GetCounters();
    for (int32 Frame = 0; Frame < 1000; ++Frame)
    {
        Ticker.Tick(0.125f);
    }
    const FMemoryCounters After = FMemory::GetCounters();
    EXPECT_EQ(After.Allocations, Before.Allocations);
    EXPECT_EQ(After.Frees, Before.Frees);
    // The 1000 measured frames plus the one before them.
    EXPECT_EQ(EveryFrame, 1001);
    // 1000 frames of 0.125 make 125 seconds, and 125 / 0.5 = 250. Both numbers are exact in
    // binary, so no call slips by a frame.
    EXPECT_EQ(Delayed, 250);
}

TEST(TickerDeathTest, ContractViolationsStop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FTSTicker Ticker;
    EXPECT_DEATH(Ticker.AddTicker(FTickerDelegate()), "must be bound");
    EXPECT_DEATH(Ticker.AddTicker(FTickerDelegate::CreateLambda([](float) { return true; }), -1.0f),
                 "must not be negative");
    // Added outside the death check but harmless there, because the Tick that would call it runs
    // only in the child process.
    Ticker.AddTicker(FTickerDelegate::CreateLambda([&Ticker](float) {
        Ticker.Tick(0.0f);
        return true;
    }));
    EXPECT_DEATH(Ticker.Tick(0.0f), "not re-entrant");
}
