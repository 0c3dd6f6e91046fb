/*
 * Checks the ownership rules of TSharedPtr, TSharedRef, TWeakPtr and TSharedFromThis. Small types
 * count their constructions, destructions or deletes in static fields, and the fixture clears the
 * shared ones before each test. Comparing those counts with the FMemory counters separates two
 * events: the object's death with its last strong reference, and the release of the counts with
 * the last weak one. Conversions that must or must not compile are settled by static_assert, so a
 * mistake there stops the build. Two tests share an object between threads, and the last one
 * expects misuse to end the process with a message.
 */
#include "Templates/SharedPointer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Counts constructions and destructions so that leaks and double destruction show.
struct FCounted
{
    // Plain integers shared by all instances, derived ones included. A test with threads must
    // therefore let only one thread at a time construct or destroy an FCounted, and must join
    // before it reads the counts.
    static inline int32 Constructed = 0;
    static inline int32 Destroyed = 0;
    static void ResetCounts() { Constructed = Destroyed = 0; }

    int32 Value = 0;
    explicit FCounted(int32 InValue = 0) : Value(InValue) { ++Constructed; }
    // Copies have to count too, or Destroyed could overtake Constructed.
    FCounted(const FCounted& Other) : Value(Other.Value) { ++Constructed; }
    virtual ~FCounted() { ++Destroyed; }
};

struct FDerivedCounted : FCounted
{
    // FCounted's destructor runs as well, so destroying one derived object raises both counts by
    // one. If only the base count moved, the derived destructor was skipped.
    static inline int32 DerivedDestroyed = 0;
    explicit FDerivedCounted(int32 InValue = 0) : FCounted(InValue) {}
    ~FDerivedCounted() override { ++DerivedDestroyed; }
};

// A record as the module's users are: polymorphic, deriving from the self-reference base.
struct FRecord : TSharedFromThis<FRecord>
{
    static inline int32 Destroyed = 0;
    int32 Value = 0;
    explicit FRecord(int32 InValue = 0) : Value(InValue) {}
    virtual ~FRecord() { ++Destroyed; }
};

struct FDerivedRecord : FRecord
{
    using FRecord::FRecord;
    // SharedThis takes its type from the pointer passed in, so the result stays FDerivedRecord
    // where AsShared would give the FRecord of the base. Like AsShared, it needs an owner to exist
    // already.
    TSharedRef<FDerivedRecord> AsDerived() { return SharedThis(this); }
};

// Counts the frees that go through the class's own operator delete, which only the virtual deleting
// destructor of the most derived class reaches.
struct FOwnDelete
{
    static inline int32 Deletes = 0;
    virtual ~FOwnDelete() = default;
    // Pairs with the operator delete below: both forward to the global heap, so memory is taken
    // and returned by the same allocator.
    static void* operator new(SIZE_T Size) { return ::operator new(Size); }
    static void operator delete(void* Pointer)
    {
        ++Deletes;
        ::operator delete(Pointer);
    }
};
struct FOwnDeleteDerived : FOwnDelete
{
    // Adds 32 bytes, so the derived class differs from its base in size and not just in type.
    int64 Payload[4] = {};
};

// A TSharedRef is never null: no default, no nullptr, and from a TSharedPtr only through ToSharedRef.
static_assert(!std::is_default_constructible_v<TSharedRef<FCounted>>);
// is_constructible also accepts explicit constructors, so its negation rules out both ways of
// writing the conversion. is_convertible, used for the permitted cases, demands the implicit one.
static_assert(!std::is_constructible_v<TSharedRef<FCounted>, std::nullptr_t>);
static_assert(!std::is_constructible_v<TSharedRef<FCounted>, TSharedPtr<FCounted>>);
static_assert(std::is_convertible_v<TSharedRef<FCounted>, TSharedPtr<FCounted>>);
static_assert(std::is_convertible_v<std::nullptr_t, TSharedPtr<FCounted>>);
// Derived to base converts implicitly, base to derived only through the casts, const away never.
static_assert(std::is_convertible_v<TSharedRef<FDerivedCounted>, TSharedRef<FCounted>>);
static_assert(std::is_convertible_v<TSharedPtr<FDerivedCounted>, TSharedPtr<const FCounted>>);
static_assert(std::is_convertible_v<TWeakPtr<FDerivedCounted>, TWeakPtr<FCounted>>);
static_assert(!std::is_constructible_v<TSharedRef<FDerivedCounted>, TSharedRef<FCounted>>);
static_assert(!std::is_constructible_v<TSharedPtr<FDerivedCounted>, TSharedPtr<FCounted>>);
static_assert(!std::is_constructible_v<TWeakPtr<FCounted>, TWeakPtr<const FCounted>>);
// A weak reference is pinned, never converted, into a strong one.
static_assert(!std::is_constructible_v<TSharedPtr<FCounted>, TWeakPtr<FCounted>>);

class SharedPointerTest : public ::testing::Test
{
protected:
    // The counts are static and would carry over from the test before. FOwnDelete::Deletes is not
    // cleared here; the test that reads it does so itself.
    void SetUp() override
    {
        FCounted::ResetCounts();
        FDerivedCounted::DerivedDestroyed = 0;
        FRecord::Destroyed = 0;
    }
};

// Signed, so that two readings can be subtracted. The total includes whatever ran earlier in the
// process, so a test compares readings and never relies on the absolute number.
int64 Allocations()
{
    return static_cast<int64>(FMemory::GetCounters().Allocations);
}
int64 Frees()
{
    return static_cast<int64>(FMemory::GetCounters().Frees);
}
} // namespace

TEST_F(SharedPointerTest, MakeSharedIsOneAllocationFreedWithTheLastWeakReference)
{
    const int64 AllocationsBefore = Allocations();
    const int64 FreesBefore = Frees();
    TWeakPtr<FCounted> Weak;
    {
        // Object and counts share a single block, hence one allocation. The weak reference and the
        // copy below join that block without allocating.
        TSharedRef<FCounted> Shared = MakeShared<FCounted>(7);
        EXPECT_EQ(Allocations() - AllocationsBefore, 1);
        EXPECT_EQ(Shared->Value, 7);
        Weak = Shared;
        TSharedRef<FCounted> Copy = Shared;
        EXPECT_EQ(Shared.GetSharedReferenceCount(), 2);
    }
    EXPECT_EQ(FCounted::Destroyed, 1) << "the object dies with its last strong reference";
    EXPECT_FALSE(Weak.IsValid());
    // Pinning after the object's death must yield null and must not bring the strong count back up
    // from zero.
    EXPECT_FALSE(Weak.Pin().IsValid());
    EXPECT_EQ(Frees() - FreesBefore, 0) << "the block holds the counts the weak reference still reads";
    // Drops the last user of the counts, and only now can the block be freed.
    Weak.Reset();
    EXPECT_EQ(Frees() - FreesBefore, 1);
    EXPECT_EQ(Allocations() - AllocationsBefore, 1);
    EXPECT_EQ(FCounted::Constructed, 1);
}

TEST_F(SharedPointerTest, MakeShareableDestroysThroughTheVirtualDestructorExactlyOnce)
{
    const int64 AllocationsBefore = Allocations();
    const int64 FreesBefore = Frees();
    {
        // The cast hides the derived type from MakeShareable, so the derived destructor can be
        // reached only through the virtual one. The object itself comes from plain new and does
        // not show in the FMemory counters, which leaves the controller as the one allocation.
        TSharedPtr<FCounted> Base = MakeShareable(static_cast<FCounted*>(new FDerivedCounted(3)));
        EXPECT_EQ(Allocations() - AllocationsBefore, 1) << "the controller comes from FMemory";
        TSharedPtr<FCounted> Copy = Base;
        Base.Reset();
        EXPECT_EQ(FCounted::Destroyed, 0);
    }
    EXPECT_EQ(FDerivedCounted::DerivedDestroyed, 1);
    EXPECT_EQ(FCounted::Destroyed, 1);
    EXPECT_EQ(Frees() - FreesBefore, 1);

    FOwnDelete::Deletes = 0;
    {
        // Held as the base type again. If the object were destroyed and its memory released as two
        // separate steps, the class's own operator delete would be bypassed and Deletes would stay
        // 0.
        TSharedRef<FOwnDelete> Object = MakeShareable(static_cast<FOwnDelete*>(new FOwnDeleteDerived));
    }
    EXPECT_EQ(FOwnDelete::Deletes, 1) << "memory goes back through the deleting destructor of the class";
}

TEST_F(SharedPointerTest, CustomDeleterRunsOnceAndIsNotCalledForNull)
{
    int32 Calls = 0;
    FCounted* Seen = nullptr;
    // Captures locals by reference, so Calls and Seen must outlive the last owner. It also deletes
    // the object, because with a custom deleter nothing else will.
    auto Deleter = [&Calls, &Seen](FCounted* Object) {
        ++Calls;
        Seen = Object;
        delete Object;
    };
    FCounted* Raw = new FCounted(5);
    {
        TSharedPtr<FCounted> Shared = MakeShareable(Raw, Deleter);
        TSharedPtr<FCounted> Copy = Shared;
        // Two strong references and one weak: the deleter runs when the second strong one goes,
        // whether or not a weak one remains.
        TWeakPtr<FCounted> Weak = Copy;
        EXPECT_EQ(Calls, 0);
    }
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Seen, Raw);
    EXPECT_EQ(FCounted::Destroyed, 1);

    const int64 AllocationsBefore = Allocations();
    // Calls is still 1 from the block above and must stay there, both when the null pointer is
    // wrapped and when it is reset.
    TSharedPtr<FCounted> Null = MakeShareable(static_cast<FCounted*>(nullptr), Deleter);
    EXPECT_FALSE(Null.IsValid());
    Null.Reset();
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Allocations(), AllocationsBefore) << "a null pointer needs no controller";
}

TEST_F(SharedPointerTest, MakeShareableSetsTheSelfReference)
{
    FRecord* Raw = new FRecord(4);
    // A raw new leaves the self-reference empty; it is wrapping the object in MakeShareable that
    // fills it.
    EXPECT_FALSE(Raw->DoesSharedInstanceExist());
    TSharedPtr<FRecord> Owner = MakeShareable(Raw);
    EXPECT_TRUE(Raw->DoesSharedInstanceExist());
    TSharedRef<FRecord> Again = Raw->AsShared();
    // Equality alone would also hold for a second, independent controller on the same object. The
    // count of 2 below is what proves that ownership is shared.
    EXPECT_EQ(Again, Owner);
    EXPECT_EQ(Owner.GetSharedReferenceCount(), 2) << "AsShared shares ownership with the first owner";
    EXPECT_TRUE(Raw->AsWeak().Pin() == Owner);

    const FRecord* ConstRaw = Raw;
    // Through a pointer to const, AsShared hands out a reference to const, so constness is not
    // lost on the way.
    TSharedRef<const FRecord> ConstShared = ConstRaw->AsShared();
    EXPECT_EQ(ConstShared.Get(), Raw);
}

TEST_F(SharedPointerTest, SelfReferenceIsKeptWhileValidAndReplacedOnceTheEarlierOwnerDied)
{
    // The object lives outside both owners: their deleters only count.
    FRecord Record(1);
    int32 FirstDeletes = 0;
    int32 SecondDeletes = 0;
    TSharedPtr<FRecord> First = MakeShareable(&Record, [&FirstDeletes](FRecord*) { ++FirstDeletes; });

    {
        // Still valid: a second wrap does not take the self-reference over.
        TSharedPtr<FRecord> Intruder = MakeShareable(&Record, [&SecondDeletes](FRecord*) { ++SecondDeletes; });
        // First plus the temporary returned by AsShared make 2. The temporary is gone by the next
        // line, so the count is back at 1.
        EXPECT_EQ(Record.AsShared().GetSharedReferenceCount(), 2) << "AsShared still shares with the first owner";
        EXPECT_EQ(First.GetSharedReferenceCount(), 1);
    }
    EXPECT_EQ(SecondDeletes, 1);
    EXPECT_TRUE(Record.DoesSharedInstanceExist());

    const int64 FreesBefore = Frees();
    // The strong count reaches zero and the deleter runs, yet the self-reference inside Record is
    // weak and still holds the controller's memory.
    First.Reset();
    EXPECT_EQ(FirstDeletes, 1);
    EXPECT_FALSE(Record.DoesSharedInstanceExist());
    EXPECT_EQ(Frees(), FreesBefore) << "the self-reference keeps the dead controller's counts";

    // The self-reference has expired, so this wrap may replace it. That drops the last weak
    // reference to First's controller, which explains the one free checked next.
    TSharedPtr<FRecord> Second = MakeShareable(&Record, [&SecondDeletes](FRecord*) { ++SecondDeletes; });
    EXPECT_EQ(Frees() - FreesBefore, 1) << "replacing the self-reference releases the old controller";
    TSharedRef<FRecord> Shared = Record.AsShared();
    EXPECT_EQ(Second.GetSharedReferenceCount(), 2) << "the self-reference now names the new owner";
    // A TSharedRef cannot be emptied, so it is pointed at another record to let go of this one.
    // Otherwise Second.Reset() would not drop the last owner and the deleter would not run yet.
    Shared = MakeShared<FRecord>(9);
    Second.Reset();
    // One call from Intruder and one from Second.
    EXPECT_EQ(SecondDeletes, 2);
}

TEST_F(SharedPointerTest, MakeSharedSetsTheSelfReferenceAndSharedThisKeepsTheDerivedType)
{
    TSharedRef<FDerivedRecord> Record = MakeShared<FDerivedRecord>(8);
    TSharedRef<FDerivedRecord> Derived = Record->AsDerived();
    EXPECT_EQ(Derived, Record);
    EXPECT_EQ(Record.GetSharedReferenceCount(), 2);
    TWeakPtr<FRecord> Weak = Record->AsWeak();
    EXPECT_TRUE(Weak.IsValid());
}

TEST_F(SharedPointerTest, SelfReferenceIsNotCopiedWithTheObject)
{
    TSharedRef<FRecord> Original = MakeShared<FRecord>(2);
    // The copy is a separate object without an owner. Had it taken over the self-reference, its
    // AsShared would hand out Original instead of itself.
    FRecord Copy(*Original);
    EXPECT_FALSE(Copy.DoesSharedInstanceExist());
    // Assignment is a separate path from copy construction and must leave the target's
    // self-reference alone too.
    Copy = *Original;
    EXPECT_FALSE(Copy.DoesSharedInstanceExist());
    EXPECT_TRUE(Original->DoesSharedInstanceExist());
}

TEST_F(SharedPointerTest, WeakReferenceDiesWithTheLastStrongReference)
{
    TSharedPtr<FCounted> Strong = MakeShared<FCounted>(1);
    TWeakPtr<FCounted> Weak = Strong;
    TWeakPtr<FCounted> WeakCopy = Weak;
    // Pin adds a strong owner, so the object survives the Reset of Strong and dies only with
    // Pinned.
    TSharedPtr<FCounted> Pinned = Weak.Pin();
    EXPECT_EQ(Pinned, Strong);
    Strong.Reset();
    EXPECT_TRUE(Weak.IsValid()) << "the pinned reference still owns the object";
    Pinned.Reset();
    EXPECT_EQ(FCounted::Destroyed, 1);
    EXPECT_FALSE(Weak.IsValid());
    EXPECT_FALSE(WeakCopy.IsValid());
    EXPECT_FALSE(WeakCopy.Pin().IsValid());
    EXPECT_EQ(FCounted::Destroyed, 1);
}

TEST_F(SharedPointerTest, CountsStayExactWhenEightThreadsCopyAndDropOneObject)
{
    constexpr int32 ThreadCount = 8;
    constexpr int32 Iterations = 100000;
    TSharedRef<FCounted> Shared = MakeShared<FCounted>(1);
    TWeakPtr<FCounted> Weak = Shared;
    {
        std::vector<std::thread> Threads;
        for (int32 ThreadIndex = 0; ThreadIndex < ThreadCount; ++ThreadIndex)
        {
            // Captured by value, so each thread works on its own handles and only the counts in
            // the shared block are contended. A handle object used by several threads at once is
            // not what this test covers.
            Threads.emplace_back([Shared, Weak] {
                for (int32 Iteration = 0; Iteration < Iterations; ++Iteration)
                {
                    TSharedRef<FCounted> Copy = Shared;
                    TSharedPtr<FCounted> Pinned = Weak.Pin();
                    TWeakPtr<FCounted> WeakCopy = Copy;
                    // Shared and Copy both own the object here, so Pin has no excuse to fail. The
                    // plain check stops the whole run at the first failure.
                    check(Pinned.IsValid());
                }
            });
        }
        for (std::thread& Thread : Threads)
        {
            // Must come before the counts are read: each thread's captured handles are gone once
            // it has ended, which brings the strong count back to 1. Destroying a thread that was
            // not joined would also terminate the program.
            Thread.join();
        }
    }
    EXPECT_EQ(Shared.GetSharedReferenceCount(), 1);
    EXPECT_EQ(FCounted::Destroyed, 0);
    const int64 FreesBefore = Frees();
    {
        TSharedRef<FCounted> Last = MakeShared<FCounted>(2);
        // Assigning another object is the way to release the first one from a TSharedRef. The
        // first object dies, but Weak keeps its block until the Reset below.
        Shared = Last;
    }
    EXPECT_EQ(FCounted::Destroyed, 1);
    EXPECT_FALSE(Weak.IsValid());
    Weak.Reset();
    EXPECT_EQ(Frees() - FreesBefore, 1) << "the first block goes with its last weak reference";
}

TEST_F(SharedPointerTest, LastReferenceDroppedOnAnotherThreadDestroysOnce)
{
    for (int32 Round = 0; Round < 200; ++Round)
    {
        TSharedPtr<FCounted> Shared = MakeShared<FCounted>(Round);
        TWeakPtr<FCounted> Weak = Shared;
        // The copy is made on this thread before the other one starts, so the count is 2 when both
        // resets race. Either thread may turn out to be the last owner, and exactly one of them
        // must destroy the object.
        std::thread Other([Copy = Shared]() mutable { Copy.Reset(); });
        Shared.Reset();
        Other.join();
        EXPECT_FALSE(Weak.IsValid());
    }
    // One destruction for each of the 200 rounds: fewer would mean a leak, more a double
    // destruction.
    EXPECT_EQ(FCounted::Destroyed, 200);
}

TEST_F(SharedPointerTest, ConversionsAndCastsShareOneCount)
{
    TSharedRef<FDerivedCounted> Derived = MakeShared<FDerivedCounted>(6);
    TSharedRef<FCounted> Base = Derived;
    TSharedPtr<FCounted> BasePtr = Derived;
    TSharedPtr<const FCounted> ConstPtr = BasePtr;
    TWeakPtr<FCounted> BaseWeak = TWeakPtr<FDerivedCounted>(Derived);
    TWeakPtr<const FCounted> ConstWeak = BaseWeak;
    // Derived, Base, BasePtr and ConstPtr make 4; the weak references are not counted.
    EXPECT_EQ(Derived.GetSharedReferenceCount(), 4);

    TSharedRef<FDerivedCounted> Down = StaticCastSharedRef<FDerivedCounted>(Base);
    TSharedPtr<FDerivedCounted> DownPtr = StaticCastSharedPtr<FDerivedCounted>(BasePtr);
    TSharedPtr<FCounted> Mutable = ConstCastSharedPtr<FCounted>(ConstPtr);
    TSharedRef<FCounted> MutableRef = ConstCastSharedRef<FCounted>(TSharedRef<const FCounted>(Base));
    EXPECT_EQ(Down, Derived);
    EXPECT_EQ(DownPtr, Derived);
    EXPECT_EQ(Mutable, Base);
    EXPECT_EQ(MutableRef.Get(), Base.Get());
    EXPECT_EQ(ConstWeak.Pin().Get(), Base.Get());
    // The four casts add one owner each, 4 + 4 = 8. The temporary reference to const used for
    // MutableRef is already gone.
    EXPECT_EQ(Derived.GetSharedReferenceCount(), 8);

    TSharedPtr<FCounted> Null;
    // Casting null gives null rather than tripping a check.
    EXPECT_FALSE(StaticCastSharedPtr<FDerivedCounted>(Null).IsValid());
    EXPECT_FALSE(ConstCastSharedPtr<FCounted>(TSharedPtr<const FCounted>()).IsValid());
}

TEST_F(SharedPointerTest, WeakReferenceConvertedAfterItsObjectDiedIsNull)
{
    TWeakPtr<FDerivedCounted> Weak;
    {
        TSharedRef<FDerivedCounted> Derived = MakeShared<FDerivedCounted>(1);
        Weak = Derived;
    }
    TWeakPtr<FCounted> Converted = Weak;
    EXPECT_FALSE(Converted.IsValid());
    // IsValid is false for any weak reference whose object died, even one that kept the old
    // address. Comparing with nullptr shows that the conversion cleared the pointer as well.
    EXPECT_TRUE(Converted.HasSameObject(nullptr));
}

TEST_F(SharedPointerTest, ComparisonsAndHashesFollowTheObject)
{
    TSharedRef<FCounted> One = MakeShared<FCounted>(1);
    // Holds the same Value as One, so a comparison that looked at the contents would wrongly call
    // them equal.
    TSharedRef<FCounted> Two = MakeShared<FCounted>(1);
    TSharedPtr<FCounted> OnePtr = One;
    TSharedPtr<FCounted> Null;
    TSharedPtr<FCounted> OtherNull = nullptr;

    EXPECT_TRUE(One == OnePtr);
    EXPECT_TRUE(OnePtr == One);
    EXPECT_TRUE(One != Two);
    EXPECT_TRUE(OnePtr != Two);
    EXPECT_TRUE(Null == nullptr);
    EXPECT_TRUE(nullptr == Null);
    EXPECT_TRUE(OnePtr != nullptr);
    EXPECT_TRUE(One != nullptr);
    EXPECT_TRUE(Null == OtherNull);
    EXPECT_FALSE(Null != OtherNull);
    EXPECT_EQ(GetTypeHash(One), GetTypeHash(OnePtr));
    EXPECT_NE(GetTypeHash(One), GetTypeHash(Two));
    EXPECT_EQ(GetTypeHash(Null), GetTypeHash(OtherNull));
}

TEST_F(SharedPointerTest, MovesAndAssignmentsKeepCountsExact)
{
    TSharedPtr<FCounted> Source = MakeShared<FCounted>(1);
    TSharedPtr<FCounted> Moved = std::move(Source);
    // Moving hands the reference over: the source is null and the count stays at 1.
    EXPECT_FALSE(Source.IsValid());
    EXPECT_EQ(Moved.GetSharedReferenceCount(), 1);
    // Through aliases, which is how self-assignment happens in real code.
    TSharedPtr<FCounted>& MovedAlias = Moved;
    // An assignment that released the old object before taking the new one would destroy the
    // object it is about to keep.
    Moved = MovedAlias;
    EXPECT_EQ(Moved.GetSharedReferenceCount(), 1);
    // Self-move must not empty the pointer either.
    Moved = std::move(MovedAlias);
    EXPECT_TRUE(Moved.IsUnique());

    TSharedRef<FCounted> RefA = MakeShared<FCounted>(2);
    TSharedRef<FCounted> RefB = MakeShared<FCounted>(3);
    TSharedRef<FCounted> MovedRef = std::move(RefA);
    EXPECT_EQ(RefA->Value, 2) << "a moved-from reference is still valid";
    // Since a TSharedRef is never null, moving from one cannot leave it empty. It shares instead,
    // and the count rises to 2.
    EXPECT_EQ(MovedRef.GetSharedReferenceCount(), 2);
    RefA = RefB;
    EXPECT_EQ(RefB.GetSharedReferenceCount(), 2);
    EXPECT_TRUE(MovedRef.IsUnique());
    TSharedRef<FCounted>& RefAlias = RefA;
    RefA = RefAlias;
    EXPECT_EQ(RefA->Value, 3);

    // On an rvalue, ToSharedRef passes the ownership on, so Moved ends up null and the count stays
    // at 1.
    TSharedRef<FCounted> FromPtr = std::move(Moved).ToSharedRef();
    EXPECT_FALSE(Moved.IsValid());
    EXPECT_TRUE(FromPtr.IsUnique());
    TSharedPtr<FCounted> Back = FromPtr;
    // FromPtr, Back and the temporary make 3.
    EXPECT_EQ(Back.ToSharedRef().GetSharedReferenceCount(), 3);

    TWeakPtr<FCounted> Weak = Back;
    TWeakPtr<FCounted> WeakMoved = std::move(Weak);
    EXPECT_FALSE(Weak.IsValid());
    EXPECT_TRUE(WeakMoved.IsValid());
    WeakMoved = nullptr;
    EXPECT_FALSE(WeakMoved.IsValid());

    // Leaves FromPtr as the only owner of object 1, so the next assignment destroys it. Assigning
    // MovedRef then destroys object 2. RefA, RefB, FromPtr and MovedRef all end on object 3, hence
    // the count of 4.
    Back = nullptr;
    FromPtr = RefB;
    EXPECT_EQ(FCounted::Destroyed, 1);
    MovedRef = RefB;
    EXPECT_EQ(FCounted::Destroyed, 2);
    EXPECT_EQ(RefB.GetSharedReferenceCount(), 4);
    EXPECT_EQ(FCounted::Constructed, 3);
}

TEST_F(SharedPointerTest, ReplacingAPointerLetsTheOldObjectsDestructorSeeTheNewValue)
{
    struct FObserver
    {
        TSharedPtr<FObserver>* Watched = nullptr;
        TSharedPtr<FObserver>* SeenInDestructor = nullptr;
        bool bSawNew = false;
        ~FObserver()
        {
            // Watched stays null in the replacement object, so its own destructor at the end of
            // the test touches nothing.
            if (Watched)
            {
                bSawNew = Watched->IsValid();
                *SeenInDestructor = *Watched;
            }
        }
    };
    TSharedPtr<FObserver> Slot = MakeShared<FObserver>();
    TSharedPtr<FObserver> Seen;
    Slot->Watched = &Slot;
    Slot->SeenInDestructor = &Seen;
    TSharedPtr<FObserver> Replacement = MakeShared<FObserver>();
    // Drops the last reference to the first observer, whose destructor then reads Slot. The new
    // value must be stored before the old object is released; the other way round, the destructor
    // would copy a pointer to the object being destroyed.
    Slot = Replacement;
    EXPECT_EQ(Seen, Replacement);
}

TEST_F(SharedPointerTest, ContractViolationsStopWithAMessage)
{
    // This style starts the test program afresh for each death check instead of only forking,
    // which matters in a process that also runs threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TSharedPtr<FCounted> Null;
    EXPECT_DEATH((void)*Null, "null TSharedPtr");
    EXPECT_DEATH((void)Null->Value, "null TSharedPtr");
    EXPECT_DEATH((void)Null.ToSharedRef(), "ToSharedRef");
    // Turning the result of MakeShareable straight into a TSharedRef skips ToSharedRef, so the
    // null check has to exist on this path too.
    EXPECT_DEATH((void)TSharedRef<FCounted>(MakeShareable(static_cast<FCounted*>(nullptr))), "MakeShareable");
    // Lives on the stack and was never wrapped, so there is no owner that AsShared could join.
    FRecord Unowned;
    EXPECT_DEATH((void)Unowned.AsShared(), "AsShared");
}
