/*
 * Tests TMulticastDelegate, a list of delegates called from the last added to the first.
 * Subscribers write their id to a TArray<int32>, and Describe turns that log into text such as
 * "[3,2,0]" so that order and omissions are compared together. FScenario bundles an event, its log
 * and its handles for tests that change the list, some while it is being broadcast. Removal during
 * a broadcast takes effect at once, an addition waits for the next broadcast, and storage in use
 * stays alive until the outermost broadcast has returned.
 */
#include "Delegates/MulticastDelegate.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using FEvent = TMulticastDelegate<void()>;

std::string Describe(const TArray<int32>& Values)
{
    std::string Text = "[";
    for (int32 Index = 0; Index < Values.Num(); ++Index)
    {
        Text += (Index ? "," : "") + std::to_string(Values[Index]);
    }
    return Text + "]";
}

// With no values after Actual, the braces make an empty array, which expects that nobody was
// called.
#define EXPECT_CALLS(Actual, ...) EXPECT_EQ(Describe(Actual), Describe(TArray<int32>{__VA_ARGS__}))

// A static function has no captures, so the log reaches it through this global, which must be set
// before a broadcast that calls LogStatic.
TArray<int32>* GStaticLog = nullptr;
void LogStatic()
{
    GStaticLog->Add(4);
}

struct FListener
{
    TArray<int32>* Log = nullptr;
    int32 Id = 0;
    void OnEvent() { Log->Add(Id); }
    void OnEventConst() const { Log->Add(Id); }
};

struct FSharedListener : TSharedFromThis<FSharedListener>
{
    TArray<int32>* Log = nullptr;
    int32 Id = 0;
    FSharedListener(TArray<int32>* InLog, int32 InId) : Log(InLog), Id(InId) {}
    void OnEvent() { Log->Add(Id); }
};

struct FMemorySnapshot
{
    uint64 Allocations = FMemory::GetCounters().Allocations;
    uint64 Frees = FMemory::GetCounters().Frees;
    int64 NewAllocations() const { return static_cast<int64>(FMemory::GetCounters().Allocations - Allocations); }
    int64 NewFrees() const { return static_cast<int64>(FMemory::GetCounters().Frees - Frees); }
};

// Subscribers that log their id; one may run an action, once, on its first call.
struct FScenario
{
    // The subscribed lambdas capture this, so a scenario must stay where it was built while its
    // event has subscribers.
    FEvent Event;
    TArray<int32> Log;
    // Index and id agree as long as handles are added in id order, which lets tests write
    // Handles[1] for subscriber 1.
    TArray<FDelegateHandle> Handles;

    void AddLogger(int32 Id, TDelegate<void()> Action = TDelegate<void()>())
    {
        // The lambda is mutable because it changes bActed, its own state, which lasts from one
        // broadcast to the next. An unbound Action makes a plain logger.
        Handles.Add(Event.AddLambda([this, Id, Action = std::move(Action), bActed = false]() mutable {
            Log.Add(Id);
            if (!bActed && Action.IsBound())
            {
                // Set before the action runs, so a broadcast started by the action would not start
                // it again.
                bActed = true;
                Action.Execute();
            }
        }));
    }

    TArray<int32> Broadcast()
    {
        // The log starts empty and is returned by value, so a later broadcast does not alter an
        // earlier result.
        Log.Reset();
        Event.Broadcast();
        return Log;
    }
};

struct FLiveCapture
{
    static inline int32 Live = 0;
    FLiveCapture() { ++Live; }
    // Declaring a copy constructor leaves the class without a move, so a move counts as a copy and
    // Live stays exact.
    FLiveCapture(const FLiveCapture&) { ++Live; }
    ~FLiveCapture() { --Live; }
};
} // namespace

TEST(MulticastDelegateTest, EveryKindOfSubscriptionIsCalledFromTheLastToTheFirst)
{
    TArray<int32> Log;
    GStaticLog = &Log;
    FListener Raw{&Log, 1};
    const FListener ConstRaw{&Log, 2};
    TSharedRef<FSharedListener> Shared = MakeShared<FSharedListener>(&Log, 3);
    TSharedRef<FSharedListener> SharedByPointer = MakeShared<FSharedListener>(&Log, 5);

    FEvent Event;
    EXPECT_FALSE(Event.IsBound());
    // A braced list is evaluated from left to right, so the subscriptions are added in the order
    // of the ids 0 to 6 and called in reverse.
    const FDelegateHandle Handles[] = {
        Event.AddLambda([&Log] { Log.Add(0); }),
        Event.AddRaw(&Raw, &FListener::OnEvent),
        Event.AddRaw(&ConstRaw, &FListener::OnEventConst),
        Event.AddSP(Shared, &FSharedListener::OnEvent),
        Event.AddStatic(&LogStatic),
        Event.AddSP(SharedByPointer.Get(), &FSharedListener::OnEvent),
        Event.Add(TDelegate<void()>::CreateLambda([&Log] { Log.Add(6); })),
    };
    EXPECT_TRUE(Event.IsBound());
    for (int32 Index = 0; Index < 7; ++Index)
    {
        EXPECT_TRUE(Handles[Index].IsValid());
        for (int32 Other = 0; Other < Index; ++Other)
        {
            EXPECT_NE(Handles[Index], Handles[Other]);
        }
    }
    Event.Broadcast();
    EXPECT_CALLS(Log, 6, 5, 4, 3, 2, 1, 0);
    // Log is about to go out of scope, and the global would still point to it.
    GStaticLog = nullptr;
}

TEST(MulticastDelegateTest, ArgumentsReachEverySubscriber)
{
    TMulticastDelegate<void(int32, const std::string&, int32&)> Event;
    int32 Total = 0;
    std::string Seen;
    Event.AddLambda([&Seen](int32 Value, const std::string& Text, int32& Sum) {
        Seen += Text;
        Sum += Value;
    });
    // Called first; it changes its own copy of the by-value argument only.
    Event.AddLambda([&Seen](int32 Value, const std::string& Text, int32& Sum) {
        Seen += Text;
        Value *= 10;
        Sum += Value;
    });
    const std::string Text = "ab";
    // The later subscriber runs first and adds 20; the earlier one still receives 2, giving 22.
    // Had they shared the argument, it would be 40.
    Event.Broadcast(2, Text, Total);
    EXPECT_EQ(Total, 22);
    EXPECT_EQ(Seen, "abab");
}

TEST(MulticastDelegateTest, UnboundDelegatesAreNotAdded)
{
    FEvent Event;
    const FDelegateHandle Handle = Event.Add(TDelegate<void()>());
    EXPECT_FALSE(Handle.IsValid());
    EXPECT_FALSE(Event.IsBound());

    TDelegate<void()> Orphaned;
    {
        // The null log is not read, as OnEvent does not run here.
        TSharedRef<FSharedListener> Shared = MakeShared<FSharedListener>(nullptr, 0);
        Orphaned.BindSP(Shared, &FSharedListener::OnEvent);
    }
    // A delegate whose shared object has died counts as unbound, so it is turned away like an
    // empty one.
    EXPECT_FALSE(Event.Add(Orphaned).IsValid());
    EXPECT_FALSE(Event.IsBound());
}

TEST(MulticastDelegateTest, RemoveTakesOutExactlyOneSubscription)
{
    FScenario Scenario;
    for (int32 Id = 0; Id < 4; ++Id)
    {
        Scenario.AddLogger(Id);
    }
    FEvent OtherEvent;
    // A valid handle, but of a subscription in another delegate; it must not match one here by
    // accident.
    const FDelegateHandle Foreign = OtherEvent.AddLambda([] {});

    EXPECT_TRUE(Scenario.Event.Remove(Scenario.Handles[1]));
    EXPECT_CALLS(Scenario.Broadcast(), 3, 2, 0);
    EXPECT_FALSE(Scenario.Event.Remove(Scenario.Handles[1])) << "a stale handle removes nothing";
    EXPECT_FALSE(Scenario.Event.Remove(FDelegateHandle()));
    EXPECT_FALSE(Scenario.Event.Remove(Foreign));
    EXPECT_CALLS(Scenario.Broadcast(), 3, 2, 0);
    EXPECT_TRUE(Scenario.Event.Remove(Scenario.Handles[3]));
    EXPECT_TRUE(Scenario.Event.Remove(Scenario.Handles[0]));
    EXPECT_TRUE(Scenario.Event.Remove(Scenario.Handles[2]));
    EXPECT_FALSE(Scenario.Event.IsBound());
    EXPECT_CALLS(Scenario.Broadcast());
}

TEST(MulticastDelegateTest, RemoveAllTakesOutTheSubscriptionsOfOneObject)
{
    TArray<int32> Log;
    FListener Target{&Log, 1};
    FListener Bystander{&Log, 2};
    TSharedRef<FSharedListener> SharedTarget = MakeShared<FSharedListener>(&Log, 3);
    FEvent Event;
    Event.AddRaw(&Target, &FListener::OnEvent);
    Event.AddRaw(&Bystander, &FListener::OnEvent);
    Event.AddSP(SharedTarget, &FSharedListener::OnEvent);
    Event.AddLambda([&Log] { Log.Add(0); });
    Event.AddRaw(&Target, &FListener::OnEvent);
    Event.AddSP(SharedTarget, &FSharedListener::OnEvent);

    EXPECT_EQ(Event.RemoveAll(&Target), 2);
    EXPECT_EQ(Event.RemoveAll(&Target), 0);
    EXPECT_EQ(Event.RemoveAll(nullptr), 0) << "lambdas are bound to no object";
    Event.Broadcast();
    // Left over are 2, 3, 0 and 3 in order of addition, called in reverse. Both entries of the
    // shared object are still there.
    EXPECT_CALLS(Log, 3, 0, 3, 2);
    EXPECT_EQ(Event.RemoveAll(SharedTarget.Get()), 2);
    Log.Reset();
    Event.Broadcast();
    EXPECT_CALLS(Log, 0, 2);
}

TEST(MulticastDelegateTest, ChangesDuringABroadcastAreSeenByTheNextOne)
{
    // The list holds ids 0..3 (1 is a raw binding), called 3, 2, 1, 0; subscriber 2 acts on its first call.
    enum class EAction
    {
        RemoveSelf,
        RemoveAlreadyCalled,
        RemoveNotYetCalled,
        AddNew,
        AddNewAndRemoveIt,
        RemoveAllOfObject,
        Clear,
        ClearAndAdd,
    };
    // First is the log of the broadcast in which subscriber 2 acts, and Second that of the next
    // one. For "add", id 9 joins the end of the list, so it is missing from the first log and
    // leads the second. After "clear", 1 and 0 are no longer called, so the first log stops at 2.
    const struct
    {
        const char* Name;
        EAction Action;
        const char* First;
        const char* Second;
        bool bBoundInside;
    } Cases[] = {
        {"remove self", EAction::RemoveSelf, "[3,2,1,0]", "[3,1,0]", true},
        {"remove one already called", EAction::RemoveAlreadyCalled, "[3,2,1,0]", "[2,1,0]", true},
        {"remove one not yet called", EAction::RemoveNotYetCalled, "[3,2,0]", "[3,2,0]", true},
        {"add", EAction::AddNew, "[3,2,1,0]", "[9,3,2,1,0]", true},
        {"add and remove again", EAction::AddNewAndRemoveIt, "[3,2,1,0]", "[3,2,1,0]", true},
        {"remove all of an object", EAction::RemoveAllOfObject, "[3,2,0]", "[3,2,0]", true},
        {"clear", EAction::Clear, "[3,2]", "[]", false},
        {"clear and add", EAction::ClearAndAdd, "[3,2]", "[9]", true},
    };
    for (const auto& Case : Cases)
    {
        FScenario Scenario;
        FListener Listener{&Scenario.Log, 1};
        bool bBoundInside = false;
        Scenario.AddLogger(0);
        // Stored by hand to keep the handle of id 1 at index 1.
        Scenario.Handles.Add(Scenario.Event.AddRaw(&Listener, &FListener::OnEvent));
        Scenario.AddLogger(2, TDelegate<void()>::CreateLambda([&] {
                               FEvent& Event = Scenario.Event;
                               TArray<int32>& Log = Scenario.Log;
                               switch (Case.Action)
                               {
                               case EAction::RemoveSelf:
                                   EXPECT_TRUE(Event.Remove(Scenario.Handles[2]));
                                   break;
                               case EAction::RemoveAlreadyCalled:
                                   // Subscriber 3 is added further down, but before the broadcast,
                                   // so its handle exists by the time this runs.
                                   EXPECT_TRUE(Event.Remove(Scenario.Handles[3]));
                                   break;
                               case EAction::RemoveNotYetCalled:
                                   EXPECT_TRUE(Event.Remove(Scenario.Handles[1]));
                                   break;
                               case EAction::AddNew:
                                   EXPECT_TRUE(Event.AddLambda([&Log] { Log.Add(9); }).IsValid());
                                   break;
                               case EAction::AddNewAndRemoveIt:
                                   EXPECT_TRUE(Event.Remove(Event.AddLambda([&Log] { Log.Add(9); })));
                                   break;
                               case EAction::RemoveAllOfObject:
                                   EXPECT_EQ(Event.RemoveAll(&Listener), 1);
                                   break;
                               case EAction::Clear:
                                   Event.Clear();
                                   break;
                               case EAction::ClearAndAdd:
                                   Event.Clear();
                                   Event.AddLambda([&Log] { Log.Add(9); });
                                   break;
                               }
                               bBoundInside = Event.IsBound();
                           }));
        Scenario.AddLogger(3);
        EXPECT_EQ(Describe(Scenario.Broadcast()), Case.First) << Case.Name;
        EXPECT_EQ(bBoundInside, Case.bBoundInside) << Case.Name;
        EXPECT_EQ(Describe(Scenario.Broadcast()), Case.Second) << Case.Name;
        EXPECT_EQ(Scenario.Event.IsBound(), std::string(Case.Second) != "[]") << Case.Name;
    }
}

TEST(MulticastDelegateTest, AddingDuringABroadcastNeverMovesTheRunningSubscriber)
{
    FEvent Event;
    int32 Added = 0;
    int32 LateCalls = 0;
    // Reads its captures after adding many subscribers: storage that moved would show under ASan.
    Event.AddLambda([&Event, &Added, &LateCalls, Marker = int64(12345)] {
        for (int32 Index = 0; Index < 100; ++Index)
        {
            Event.AddLambda([&LateCalls] { ++LateCalls; });
            ++Added;
        }
        EXPECT_EQ(Marker, 12345);
        EXPECT_TRUE(Event.IsBound());
    });
    Event.Broadcast();
    EXPECT_EQ(Added, 100);
    EXPECT_EQ(LateCalls, 0) << "added during the broadcast, so not called by it";
    // The 100 earlier additions run first, then this subscriber adds 100 more, which wait:
    // LateCalls is 100 and Added 200.
    Event.Broadcast();
    EXPECT_EQ(LateCalls, 100);
    EXPECT_EQ(Added, 200);
}

TEST(MulticastDelegateTest, NestedBroadcastsTenDeepDeferTheCleanUp)
{
    FEvent Event;
    int32 Depth = 0;
    int32 MaxDepth = 0;
    int32 Calls[3] = {};
    FDelegateHandle Doomed;
    bool bRemoved = false;
    Event.AddLambda([&Calls] { ++Calls[0]; });
    Doomed = Event.AddLambda([&Calls, Padding = int64(7)] {
        EXPECT_EQ(Padding, 7);
        ++Calls[1];
    });
    // Added last, so it runs first, and each level starts the next one before its own list is
    // walked any further. The removal at depth 10 therefore comes before any call to Doomed, and
    // as the levels unwind each calls the first subscriber once: 10 calls.
    Event.AddLambda([&] {
        ++Calls[2];
        ++Depth;
        MaxDepth = Depth > MaxDepth ? Depth : MaxDepth;
        if (Depth == 10)
        {
            // Removed in the innermost broadcast: skipped by all ten, freed only after the outermost.
            if (!bRemoved)
            {
                bRemoved = true;
                EXPECT_TRUE(Event.Remove(Doomed));
            }
        }
        else
        {
            Event.Broadcast();
        }
        --Depth;
    });
    Event.Broadcast();
    EXPECT_EQ(MaxDepth, 10);
    EXPECT_EQ(Calls[2], 10);
    EXPECT_EQ(Calls[1], 0);
    EXPECT_EQ(Calls[0], 10);

    Depth = 9; // the next broadcast goes one level deep only
    // Depth becomes 10 at once, so there is no nesting; the first subscriber gains one call and
    // Doomed stays out.
    Event.Broadcast();
    EXPECT_EQ(Calls[1], 0);
    EXPECT_EQ(Calls[0], 11);
}

TEST(MulticastDelegateTest, DestroyingTheDelegateInsideItsBroadcastStopsIt)
{
    const struct
    {
        const char* Name;
        int32 NestingDepth;
    } Cases[] = {{"outermost", 1}, {"inside a nested broadcast", 3}};
    for (const auto& Case : Cases)
    {
        // Allocated on its own because a subscriber deletes it; the test must not touch Event
        // after the broadcast.
        FEvent* Event = NewWithFMemory<FEvent>();
        int32 EarlierCalls = 0;
        int32 LaterCalls = 0;
        int32 Depth = 0;
        bool bCaptureIntact = false;
        Event->AddLambda([&EarlierCalls] { ++EarlierCalls; });
        Event->AddLambda([&, Marker = int64(99)] {
            if (++Depth < Case.NestingDepth)
            {
                Event->Broadcast();
                // The nested broadcast has deleted the delegate by now, so the outer levels return
                // without using Event again.
                return;
            }
            DeleteWithFMemory(Event);
            // The running binding's storage outlives the delegate until the broadcast unwinds.
            bCaptureIntact = Marker == 99;
        });
        Event->AddLambda([&LaterCalls] { ++LaterCalls; });
        Event->Broadcast();
        EXPECT_TRUE(bCaptureIntact) << Case.Name;
        // The first subscriber comes after the deleting one in calling order and must be reached
        // by no level. The last one has already run once per level, so depth 3 gives 3 calls.
        EXPECT_EQ(EarlierCalls, 0) << Case.Name;
        EXPECT_EQ(LaterCalls, Case.NestingDepth) << Case.Name;
    }
}

TEST(MulticastDelegateTest, SharedSubscriberIsSkippedOnceGoneAndDroppedAfterTheBroadcast)
{
    TArray<int32> Log;
    FEvent Event;
    TSharedPtr<FSharedListener> Shared = MakeShared<FSharedListener>(&Log, 1);
    Event.AddLambda([&Log] { Log.Add(0); });
    Event.AddSP(Shared.ToSharedRef(), &FSharedListener::OnEvent);
    Event.AddLambda([&Log] { Log.Add(2); });
    Event.Broadcast();
    EXPECT_CALLS(Log, 2, 1, 0);

    Shared.Reset();
    EXPECT_TRUE(Event.IsBound());
    Log.Reset();
    // Taken after both resets. The log keeps its storage from three entries, so the two additions
    // below need no allocation.
    const FMemorySnapshot Before;
    Event.Broadcast();
    // Read before EXPECT_CALLS, which builds arrays of its own and would disturb the counters.
    const int64 NewFrees = Before.NewFrees();
    const int64 NewAllocations = Before.NewAllocations();
    EXPECT_CALLS(Log, 2, 0);
    EXPECT_EQ(NewFrees, 1) << "dropping the entry releases the last weak reference and its block";
    EXPECT_EQ(NewAllocations, 0);
    Log.Reset();
    Event.Broadcast();
    EXPECT_CALLS(Log, 2, 0);
}

TEST(MulticastDelegateTest, OnlySharedSubscribersThatAreGoneLeaveTheDelegateUnbound)
{
    FEvent Event;
    {
        TSharedRef<FSharedListener> Shared = MakeShared<FSharedListener>(nullptr, 1);
        Event.AddSP(Shared, &FSharedListener::OnEvent);
        EXPECT_TRUE(Event.IsBound());
    }
    // IsBound looks past the dead entry before a broadcast has had the chance to drop it.
    EXPECT_FALSE(Event.IsBound());
    Event.Broadcast();
    EXPECT_FALSE(Event.IsBound());
}

TEST(MulticastDelegateTest, BroadcastAllocatesNothing)
{
    TArray<int32> Log;
    // Enough room for the six entries, so the log itself does not allocate.
    Log.Reserve(64);
    FListener Raw{&Log, 1};
    TSharedRef<FSharedListener> Shared = MakeShared<FSharedListener>(&Log, 2);
    FEvent Event;
    Event.AddLambda([&Log] { Log.Add(0); });
    Event.AddRaw(&Raw, &FListener::OnEvent);
    Event.AddSP(Shared, &FSharedListener::OnEvent);
    int32 Nested = 0;
    Event.AddLambda([&Event, &Nested] {
        // True in the first call alone, so there is one nested broadcast. Three subscribers log in
        // each of the two, giving 6.
        if (Nested++ == 0)
        {
            Event.Broadcast();
        }
    });
    const FMemorySnapshot Before;
    Event.Broadcast();
    EXPECT_EQ(Before.NewAllocations(), 0);
    EXPECT_EQ(Before.NewFrees(), 0);
    EXPECT_EQ(Log.Num(), 6);
}

TEST(MulticastDelegateTest, BindingDestructorsMayChangeTheDelegate)
{
    // A capture whose destruction subscribes anew and removes another subscription.
    struct FReentrant
    {
        FEvent* Event = nullptr;
        TArray<int32>* Log = nullptr;
        FDelegateHandle* ToRemove = nullptr;
        FReentrant() = default;
        FReentrant(const FReentrant&) = default;
        // The move clears Event, so a moved-from capture is destroyed without effect and the list
        // is changed once.
        FReentrant(FReentrant&& Other) noexcept
            : Event(std::exchange(Other.Event, nullptr)), Log(Other.Log), ToRemove(Other.ToRemove)
        {}
        ~FReentrant()
        {
            if (Event)
            {
                // Copied to a local because the lambda outlives this object; naming Log inside it
                // would capture this.
                TArray<int32>* Target = Log;
                Event->AddLambda([Target] { Target->Add(7); });
                Event->Remove(*ToRemove);
            }
        }
    };
    const struct
    {
        const char* Name;
        bool bRemoveFromInsideBroadcast;
    } Cases[] = {{"removed outside a broadcast", false}, {"removed by itself during a broadcast", true}};
    for (const auto& Case : Cases)
    {
        FEvent Event;
        TArray<int32> Log;
        FDelegateHandle Victim = Event.AddLambda([&Log] { Log.Add(0); });
        Event.AddLambda([&Log] { Log.Add(1); });
        FReentrant Reentrant;
        Reentrant.Event = &Event;
        Reentrant.Log = &Log;
        Reentrant.ToRemove = &Victim;
        FDelegateHandle Self;
        // Self is captured by reference because its handle is not known until AddLambda returns.
        Self = Event.AddLambda([&Event, &Self, &Case, Reentrant = std::move(Reentrant)] {
            if (Case.bRemoveFromInsideBroadcast)
            {
                // The capture to be destroyed belongs to the running lambda, so its destructor
                // must wait until the broadcast has finished with it.
                Event.Remove(Self);
            }
        });
        Event.AddLambda([&Log] { Log.Add(3); });
        if (!Case.bRemoveFromInsideBroadcast)
        {
            EXPECT_TRUE(Event.Remove(Self)) << Case.Name;
        }
        else
        {
            Event.Broadcast();
        }
        // Drops what the removing broadcast logged. Either way the victim 0 and Self are gone and
        // 7 was added last, so 7, 3 and 1 remain in calling order.
        Log.Reset();
        Event.Broadcast();
        EXPECT_EQ(Describe(Log), "[7,3,1]") << Case.Name;
    }
}

TEST(MulticastDelegateTest, ClearOutsideABroadcastDestroysEverySubscription)
{
    {
        FEvent Event;
        Event.AddLambda([Capture = FLiveCapture()] {});
        // The string makes this capture larger than the one above, so Clear has to destroy both
        // sizes.
        Event.AddLambda([Capture = FLiveCapture(), Padding = std::string(100, 'x')] {});
        EXPECT_EQ(FLiveCapture::Live, 2);
        Event.Clear();
        EXPECT_EQ(FLiveCapture::Live, 0);
        EXPECT_FALSE(Event.IsBound());
        Event.AddLambda([Capture = FLiveCapture()] {});
        EXPECT_EQ(FLiveCapture::Live, 1);
    }
    EXPECT_EQ(FLiveCapture::Live, 0);
}
