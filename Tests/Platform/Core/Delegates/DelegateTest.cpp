/*
 * Exercises TDelegate: what can be bound, how arguments and results pass through, who owns the
 * captures and when a binding stops being callable. Calculators serve as targets for raw and
 * shared bindings, FCapture counts live and copied captures, and FMemorySnapshot measures how many
 * FMemory blocks a stretch of code takes and returns. The counters in the calculators and captures
 * are static, so a test that reads one sets it to zero first. Execute needs a live target, while
 * ExecuteIfBound answers false without one.
 */
#include "Delegates/Delegate.h"

#include <gtest/gtest.h>

namespace
{
// The two methods give different results for the same input, 15 and 25 for 5 with Offset 10, so a
// call to the wrong one shows.
struct FCalculator
{
    int32 Offset = 0;
    int32 Add(int32 Value) { return Value + Offset; }
    int32 AddConst(int32 Value) const { return Value + 2 * Offset; }
};
struct FDerivedCalculator : FCalculator
{};

// TSharedFromThis lets BindSP and CreateSP take a plain pointer and find the shared owner from the
// object.
struct FSharedCalculator : TSharedFromThis<FSharedCalculator>
{
    static inline int32 Destroyed = 0;
    int32 Offset = 0;
    int32 Calls = 0;
    explicit FSharedCalculator(int32 InOffset) : Offset(InOffset) {}
    ~FSharedCalculator() { ++Destroyed; }
    int32 Add(int32 Value)
    {
        ++Calls;
        return Value + Offset;
    }
    int32 AddConst(int32 Value) const { return Value + 2 * Offset; }
};

int32 Triple(int32 Value)
{
    return 3 * Value;
}

// Counts live instances so that leaked or twice-destroyed captures show.
struct FCapture
{
    static inline int32 Live = 0;
    // Raised by the copy constructor alone, so moves go uncounted.
    static inline int32 Copies = 0;
    int32 Value = 0;
    explicit FCapture(int32 InValue) : Value(InValue) { ++Live; }
    FCapture(const FCapture& Other) : Value(Other.Value)
    {
        ++Live;
        ++Copies;
    }
    FCapture(FCapture&& Other) noexcept : Value(Other.Value) { ++Live; }
    ~FCapture() { --Live; }
};

struct FMemorySnapshot
{
    // The initialisers read the counters at construction, so a snapshot belongs directly before
    // the code it measures.
    uint64 Allocations = FMemory::GetCounters().Allocations;
    uint64 Frees = FMemory::GetCounters().Frees;
    // The signed cast lets the difference be compared with plain integer literals.
    int64 NewAllocations() const { return static_cast<int64>(FMemory::GetCounters().Allocations - Allocations); }
    int64 NewFrees() const { return static_cast<int64>(FMemory::GetCounters().Frees - Frees); }
};

using FIntDelegate = TDelegate<int32(int32)>;
} // namespace

TEST(DelegateTest, EveryKindOfBindingCallsItsTarget)
{
    FCalculator Calculator{10};
    const FCalculator ConstCalculator{10};
    FDerivedCalculator Derived;
    Derived.Offset = 20;
    TSharedRef<FSharedCalculator> Shared = MakeShared<FSharedCalculator>(100);
    // Shares ownership with Shared but gives const access, hence the AddConst case: 5 + 2 * 100 =
    // 205.
    TSharedRef<const FSharedCalculator> ConstShared = Shared;
    const struct
    {
        const char* Name;
        FIntDelegate Delegate;
        int32 Expected;
    } Cases[] = {
        {"lambda", FIntDelegate::CreateLambda([](int32 Value) { return Value + 1; }), 6},
        {"capturing lambda",
         FIntDelegate::CreateLambda([&Calculator](int32 Value) { return Value * Calculator.Offset; }), 50},
        {"raw", FIntDelegate::CreateRaw(&Calculator, &FCalculator::Add), 15},
        {"raw const method", FIntDelegate::CreateRaw(&ConstCalculator, &FCalculator::AddConst), 25},
        {"raw method of a base class", FIntDelegate::CreateRaw(&Derived, &FCalculator::Add), 25},
        {"shared reference", FIntDelegate::CreateSP(Shared, &FSharedCalculator::Add), 105},
        {"shared const object", FIntDelegate::CreateSP(ConstShared, &FSharedCalculator::AddConst), 205},
        {"shared object by pointer", FIntDelegate::CreateSP(Shared.Get(), &FSharedCalculator::Add), 105},
        {"static", FIntDelegate::CreateStatic(&Triple), 15},
        {"static by name", FIntDelegate::CreateStatic(Triple), 15},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_TRUE(Case.Delegate.IsBound()) << Case.Name;
        // The delegates are const here, so Execute has to be callable on a const delegate.
        EXPECT_EQ(Case.Delegate.Execute(5), Case.Expected) << Case.Name;
    }
}

TEST(DelegateTest, BindersReplaceTheBinding)
{
    FCalculator Calculator{10};
    TSharedRef<FSharedCalculator> Shared = MakeShared<FSharedCalculator>(100);
    FIntDelegate Delegate;
    EXPECT_FALSE(Delegate.IsBound());

    Delegate.BindLambda([](int32 Value) { return -Value; });
    EXPECT_EQ(Delegate.Execute(5), -5);
    Delegate.BindRaw(&Calculator, &FCalculator::Add);
    EXPECT_EQ(Delegate.Execute(5), 15);
    Delegate.BindSP(Shared, &FSharedCalculator::Add);
    EXPECT_EQ(Delegate.Execute(5), 105);
    Delegate.BindSP(Shared.Get(), &FSharedCalculator::Add);
    EXPECT_EQ(Delegate.Execute(6), 106);
    Delegate.BindStatic(&Triple);
    EXPECT_EQ(Delegate.Execute(5), 15);
    Delegate.Unbind();
    EXPECT_FALSE(Delegate.IsBound());
}

TEST(DelegateTest, ArgumentsArePassedAsDeclared)
{
    FCapture::Copies = 0;
    TDelegate<void(int32&, const FCapture&, FCapture)> Delegate;
    int32 Out = 0;
    Delegate.BindLambda([](int32& Result, const FCapture& ByReference, FCapture ByValue) {
        Result = ByReference.Value + ByValue.Value;
    });
    const FCapture Reference(3);
    // The temporary may be moved on its way to the by-value parameter, but a single copy would
    // fail the check on Copies below.
    Delegate.Execute(Out, Reference, FCapture(4));
    EXPECT_EQ(Out, 7);
    EXPECT_EQ(FCapture::Copies, 0) << "references are not copied and values are moved along";

    TDelegate<void()> DiscardsResult;
    int32 Calls = 0;
    // The lambda returns an int32 although the delegate returns void; the result is dropped and
    // the call still runs.
    DiscardsResult.BindLambda([&Calls] { return ++Calls; });
    DiscardsResult.Execute();
    EXPECT_EQ(Calls, 1);
}

TEST(DelegateTest, ExecuteIfBoundAnswersWhetherItRan)
{
    TDelegate<void(int32)> Delegate;
    int32 Seen = 0;
    EXPECT_FALSE(Delegate.ExecuteIfBound(1));
    Delegate.BindLambda([&Seen](int32 Value) { Seen = Value; });
    EXPECT_TRUE(Delegate.ExecuteIfBound(2));
    EXPECT_EQ(Seen, 2);
    Delegate.Unbind();
    EXPECT_FALSE(Delegate.ExecuteIfBound(3));
    EXPECT_EQ(Seen, 2);
}

TEST(DelegateTest, SharedBindingStopsWhenItsObjectDies)
{
    FSharedCalculator::Destroyed = 0;
    TSharedPtr<FSharedCalculator> Shared = MakeShared<FSharedCalculator>(1);
    // Kept for comparing addresses after the object is gone; it is not dereferenced.
    FSharedCalculator* const Address = Shared.Get();
    TDelegate<void(int32)> Delegate;
    Delegate.BindSP(Shared.ToSharedRef(), &FSharedCalculator::Add);
    EXPECT_EQ(Shared.GetSharedReferenceCount(), 1) << "the binding holds the object weakly";
    EXPECT_EQ(Delegate.GetBoundObject(), Address);
    EXPECT_TRUE(Delegate.ExecuteIfBound(1));
    EXPECT_EQ(Shared->Calls, 1);

    Shared.Reset();
    EXPECT_EQ(FSharedCalculator::Destroyed, 1);
    EXPECT_FALSE(Delegate.IsBound());
    EXPECT_FALSE(Delegate.ExecuteIfBound(2));
    EXPECT_EQ(Delegate.GetBoundObject(), nullptr);
    // The address stays recorded after death, although GetBoundObject has just answered nullptr.
    EXPECT_TRUE(Delegate.IsBoundToObject(Address)) << "RemoveAll must still find it";
}

TEST(DelegateTest, SharedBindingPinsTheObjectForTheLengthOfTheCall)
{
    // Its method drops the last outside reference; the object must survive until the call returns.
    struct FSelfReleasing : TSharedFromThis<FSelfReleasing>
    {
        TSharedPtr<FSelfReleasing>* Holder = nullptr;
        // The flags live in the test, because the object's own fields cannot be read after its
        // destruction.
        bool* bDestroyed = nullptr;
        bool* bAliveAfterRelease = nullptr;
        ~FSelfReleasing() { *bDestroyed = true; }
        int32 Release()
        {
            // This empties the test's pointer, the one strong reference apart from the pin.
            // Without the pin the object would be destroyed while its own method is running, and
            // the next line would read a dead object.
            Holder->Reset();
            *bAliveAfterRelease = !*bDestroyed && DoesSharedInstanceExist();
            return 1;
        }
    };
    bool bDestroyed = false;
    bool bAliveAfterRelease = false;
    TSharedPtr<FSelfReleasing> Holder = MakeShared<FSelfReleasing>();
    Holder->Holder = &Holder;
    Holder->bDestroyed = &bDestroyed;
    Holder->bAliveAfterRelease = &bAliveAfterRelease;
    // Binding through the plain pointer leaves Holder as the sole strong reference outside the
    // call.
    TDelegate<int32()> Delegate = TDelegate<int32()>::CreateSP(Holder.Get(), &FSelfReleasing::Release);

    EXPECT_EQ(Delegate.Execute(), 1);
    EXPECT_TRUE(bAliveAfterRelease);
    EXPECT_TRUE(bDestroyed) << "the pin goes when Execute returns";
    EXPECT_FALSE(Delegate.IsBound());
}

TEST(DelegateTest, SmallBindingsLiveInsideTheDelegate)
{
    FCalculator Calculator{1};
    TSharedRef<FSharedCalculator> Shared = MakeShared<FSharedCalculator>(1);
    void* A = &Calculator;
    void* B = &A;
    void* C = &B;

    // Taken after MakeShared, so whatever the shared object allocates is not counted.
    const FMemorySnapshot Before;
    {
        FIntDelegate Lambda =
            FIntDelegate::CreateLambda([A, B, C](int32 Value) { return Value + (A != B) + (B != C); });
        FIntDelegate Raw = FIntDelegate::CreateRaw(&Calculator, &FCalculator::Add);
        FIntDelegate SharedBinding = FIntDelegate::CreateSP(Shared, &FSharedCalculator::Add);
        FIntDelegate Static = FIntDelegate::CreateStatic(&Triple);
        FIntDelegate Copy = Lambda;
        FIntDelegate Moved = std::move(Copy);
        // Copy was just moved from; assigning to it gives it a binding again.
        Copy = SharedBinding;
        Raw = Moved;
        Static.BindLambda([A, B, C](int32 Value) { return Value + (A == B) + (B == C); });
        // A, B and C hold different addresses, so both comparisons add 1: 1 + 1 + 1 = 3. Raw took
        // over the same lambda through Moved.
        EXPECT_EQ(Lambda.Execute(1), 3);
        EXPECT_EQ(Copy.Execute(1), 2);
        EXPECT_EQ(Raw.Execute(1), 3);
        Lambda.Unbind();
    }
    // Checked after the scope, so the destructors of the delegates count too.
    EXPECT_EQ(Before.NewAllocations(), 0);
    EXPECT_EQ(Before.NewFrees(), 0);
}

TEST(DelegateTest, LargeBindingsGoToFMemoryAndComeBack)
{
    struct FBig
    {
        // Eight 64-bit words make the capture 64 bytes, too large for the storage inside the
        // delegate.
        int64 Words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    };
    const FBig Big;
    const FMemorySnapshot Before;
    {
        FIntDelegate Delegate = FIntDelegate::CreateLambda([Big](int32 Value) { return Value + int32(Big.Words[7]); });
        EXPECT_EQ(Before.NewAllocations(), 1);
        FIntDelegate Moved = std::move(Delegate);
        EXPECT_EQ(Before.NewAllocations(), 1) << "a move hands the block over";
        FIntDelegate Copy = Moved;
        EXPECT_EQ(Before.NewAllocations(), 2);
        EXPECT_EQ(Copy.Execute(1), 9);
        EXPECT_EQ(Moved.Execute(2), 10);
        // Frees the block of Moved alone; the second free comes when Copy leaves the scope, and
        // the emptied Delegate has none to give back.
        Moved.Unbind();
        EXPECT_EQ(Before.NewFrees(), 1);
    }
    EXPECT_EQ(Before.NewFrees(), 2);
}

TEST(DelegateTest, CapturesAreDestroyedExactlyOnce)
{
    struct FPadding
    {
        int64 Words[8] = {};
    };
    FCapture::Live = 0;
    {
        FIntDelegate Small =
            FIntDelegate::CreateLambda([Capture = FCapture(2)](int32 Value) { return Value * Capture.Value; });
        FIntDelegate Large = FIntDelegate::CreateLambda([Capture = FCapture(3), Padding = FPadding()](int32 Value) {
            return Value * Capture.Value + int32(Padding.Words[0]);
        });
        EXPECT_EQ(FCapture::Live, 2);
        FIntDelegate SmallCopy = Small;
        FIntDelegate LargeCopy = Large;
        FIntDelegate SmallMoved = std::move(Small);
        FIntDelegate LargeMoved = std::move(Large);
        // Two captures were copied and two moved; the moved-from delegates must hold no live
        // capture, or this would be 6.
        EXPECT_EQ(FCapture::Live, 4);
        // The assignments swap the kinds of storage: a large binding replaces a small one and the
        // reverse. Each destroys one capture and copies another, so the total stays 4.
        SmallCopy = LargeCopy;
        LargeCopy = SmallMoved;
        EXPECT_EQ(FCapture::Live, 4);
        EXPECT_EQ(SmallCopy.Execute(2), 6);
        EXPECT_EQ(LargeCopy.Execute(2), 4);
        SmallMoved.BindStatic(&Triple);
        EXPECT_EQ(FCapture::Live, 3) << "rebinding destroys the old capture";
        // Self-assignment must not destroy the capture before copying it: 1 * 3 is still expected.
        const FIntDelegate& Self = LargeMoved;
        LargeMoved = Self;
        EXPECT_EQ(LargeMoved.Execute(1), 3);
    }
    EXPECT_EQ(FCapture::Live, 0);
}

TEST(DelegateTest, DestructorOfTheOldBindingMayBindAgain)
{
    struct FRebinder
    {
        TDelegate<int32()>* Delegate = nullptr;
        FRebinder() = default;
        FRebinder(const FRebinder&) = default;
        // The move clears the source, so destroying an emptied temporary does not rebind; just the
        // final holder does.
        FRebinder(FRebinder&& Other) noexcept : Delegate(std::exchange(Other.Delegate, nullptr)) {}
        ~FRebinder()
        {
            if (Delegate)
            {
                Delegate->BindLambda([] { return 2; });
            }
        }
    };
    TDelegate<int32()> Delegate;
    FRebinder Rebinder;
    Rebinder.Delegate = &Delegate;
    Delegate.BindLambda([Rebinder = std::move(Rebinder)] { return 1; });
    EXPECT_EQ(Delegate.Execute(), 1);
    // Destroying the capture binds the second lambda while Unbind is still running. Unbind must
    // not wipe that new binding when it finishes.
    Delegate.Unbind();
    ASSERT_TRUE(Delegate.IsBound());
    EXPECT_EQ(Delegate.Execute(), 2);
}

TEST(DelegateTest, BoundObjectNamesTheTargetOfMemberBindings)
{
    FCalculator Calculator;
    FCalculator Other;
    TSharedRef<FSharedCalculator> Shared = MakeShared<FSharedCalculator>(1);
    const struct
    {
        const char* Name;
        FIntDelegate Delegate;
        const void* Expected;
    } Cases[] = {
        {"unbound", FIntDelegate(), nullptr},
        {"lambda", FIntDelegate::CreateLambda([&Calculator](int32) { return Calculator.Offset; }), nullptr},
        {"static", FIntDelegate::CreateStatic(&Triple), nullptr},
        {"raw", FIntDelegate::CreateRaw(&Calculator, &FCalculator::Add), &Calculator},
        {"shared", FIntDelegate::CreateSP(Shared, &FSharedCalculator::Add), Shared.Get()},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(Case.Delegate.GetBoundObject(), Case.Expected) << Case.Name;
        EXPECT_EQ(Case.Delegate.IsBoundToObject(&Calculator), Case.Expected == &Calculator) << Case.Name;
        EXPECT_FALSE(Case.Delegate.IsBoundToObject(&Other)) << Case.Name;
        // Null matches nothing, not even the delegates whose bound object is null.
        EXPECT_FALSE(Case.Delegate.IsBoundToObject(nullptr)) << Case.Name;
    }
}

TEST(DelegateTest, MoveOnlyCallablesBindAndMoveButDoNotCopy)
{
    struct FMoveOnly
    {
        int32 Value = 4;
        FMoveOnly() = default;
        FMoveOnly(FMoveOnly&&) = default;
        // With the copy deleted, the delegate can still be built and moved; copying it compiles
        // and fails when it runs.
        FMoveOnly(const FMoveOnly&) = delete;
    };
    FIntDelegate Delegate =
        FIntDelegate::CreateLambda([Owned = FMoveOnly()](int32 Value) { return Value + Owned.Value; });
    FIntDelegate Moved = std::move(Delegate);
    EXPECT_EQ(Moved.Execute(1), 5);
    // This style runs the test again in a fresh child process up to the death statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH({ FIntDelegate Copy(Moved); }, "moved but not copied");
}

TEST(DelegateTest, ExecuteWithoutACallableTarget)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FIntDelegate Unbound;
    EXPECT_DEATH((void)Unbound.Execute(1), "unbound delegate.*ExecuteIfBound");

    FIntDelegate Orphaned;
    {
        TSharedRef<FSharedCalculator> Shared = MakeShared<FSharedCalculator>(1);
        // The shared object dies at the end of this scope, so the delegate was bound but has lost
        // its target, which has a message of its own.
        Orphaned.BindSP(Shared, &FSharedCalculator::Add);
    }
    EXPECT_DEATH((void)Orphaned.Execute(1), "shared object is gone.*ExecuteIfBound");
}
