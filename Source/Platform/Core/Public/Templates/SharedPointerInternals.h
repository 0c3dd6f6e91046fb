// The machinery under the shared references: the reference controller that owns the counts and the
// object's lifetime, the controllers that MakeShared and MakeShareable create, and the proxy that
// MakeShareable hands to the pointer constructors. Include "Templates/SharedPointer.h" instead.
#pragma once

#include "CoreTypes.h"
#include "HAL/Memory.h"
#include "HAL/SingleThreaded.h"
#include "Misc/AssertionMacros.h"

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

template <typename ObjectType> class TSharedRef;
template <typename ObjectType> class TSharedPtr;
template <typename ObjectType> class TWeakPtr;
template <typename ObjectType> class TSharedFromThis;

namespace SharedPointerInternals
{
using ::IsProcessSingleThreaded;

// Owns the strong and weak counts of one shared object. Both live in one 64-bit word (strong count
// low, weak count high) so that the release of a sole owner can see "one strong, no weak" in a single
// load and skip both decrements. All strong references together hold one weak reference, so the
// controller outlives the object exactly as long as weak references remain.
class FReferenceControllerBase
{
public:
    FReferenceControllerBase() = default;
    FReferenceControllerBase(const FReferenceControllerBase&) = delete;
    FReferenceControllerBase& operator=(const FReferenceControllerBase&) = delete;

    // Ends the object's life; called once, when the last strong reference goes.
    virtual void DestroyObject() = 0;
    // Frees the controller (with the object's storage when both share one block); called once, when
    // the last weak reference goes. Virtual so that the library that made the controller frees it.
    virtual void DestroySelf() = 0;

    int32 GetSharedReferenceCount() const { return StrongOf(Counts.load(std::memory_order_relaxed)); }

    FORCEINLINE void AddSharedReference() { Add(StrongOne); }
    FORCEINLINE void AddWeakReference() { Add(WeakOne); }

    // Adds a strong reference unless the object is already gone; this is what pinning a weak
    // reference does.
    FORCEINLINE bool ConditionallyAddSharedReference()
    {
        uint64 Current = Counts.load(std::memory_order_relaxed);
        do
        {
            if (StrongOf(Current) == 0)
            {
                return false;
            }
        } while (!Counts.compare_exchange_weak(Current, Current + StrongOne, std::memory_order_relaxed));
        return true;
    }

    FORCEINLINE void ReleaseSharedReference()
    {
        // The last strong reference and no weak one: nobody else can reach the counts any more.
        if (Counts.load(std::memory_order_acquire) == (StrongOne | WeakOne))
        {
            DestroyObject();
            DestroySelf();
            return;
        }
        const uint64 Previous = Subtract(StrongOne);
        checkf(StrongOf(Previous) > 0, "Shared reference count dropped below zero: a reference was released twice");
        if (UNLIKELY(StrongOf(Previous) == 1))
        {
            ReleaseLastSharedReference();
        }
    }

    FORCEINLINE void ReleaseWeakReference()
    {
        const uint64 Previous = Subtract(WeakOne);
        checkf(WeakOf(Previous) > 0, "Weak reference count dropped below zero: a reference was released twice");
        if (WeakOf(Previous) == 1)
        {
            DestroySelf();
        }
    }

protected:
    ~FReferenceControllerBase() = default;

private:
    static constexpr uint64 StrongOne = 1;
    static constexpr uint64 WeakOne = uint64(1) << 32;

    static int32 StrongOf(uint64 Value) { return static_cast<int32>(static_cast<uint32>(Value)); }
    static int32 WeakOf(uint64 Value) { return static_cast<int32>(static_cast<uint32>(Value >> 32)); }

    FORCEINLINE void Add(uint64 Delta)
    {
        if (IsProcessSingleThreaded())
        {
            Counts.store(Counts.load(std::memory_order_relaxed) + Delta, std::memory_order_relaxed);
        }
        else
        {
            Counts.fetch_add(Delta, std::memory_order_relaxed);
        }
    }

    FORCEINLINE uint64 Subtract(uint64 Delta)
    {
        if (IsProcessSingleThreaded())
        {
            const uint64 Previous = Counts.load(std::memory_order_relaxed);
            Counts.store(Previous - Delta, std::memory_order_relaxed);
            return Previous;
        }
        return Counts.fetch_sub(Delta, std::memory_order_acq_rel);
    }

    FORCENOINLINE void ReleaseLastSharedReference()
    {
        DestroyObject();
        ReleaseWeakReference();
    }

    std::atomic<uint64> Counts{StrongOne | WeakOne};
};

// MakeShared: the object lives inside its controller, so one allocation holds both.
template <typename ObjectType> class TIntrusiveReferenceController final : public FReferenceControllerBase
{
public:
    TIntrusiveReferenceController() = default;

    ObjectType* GetObjectStorage() { return reinterpret_cast<ObjectType*>(Storage); }
    void DestroyObject() override { std::launder(GetObjectStorage())->~ObjectType(); }
    void DestroySelf() override
    {
        this->~TIntrusiveReferenceController();
        FMemory::Free(this);
    }

private:
    alignas(ObjectType) unsigned char Storage[sizeof(ObjectType)];
};

// MakeShareable's default: the object came from `new`, so `delete` runs its (virtual) deleting
// destructor, compiled where the class is defined, which frees it with the allocator that made it.
struct FDefaultDeleter
{
    template <typename ObjectType> void operator()(ObjectType* Object) const { delete Object; }
};

template <typename ObjectType, typename DeleterType>
class TReferenceControllerWithDeleter final : public FReferenceControllerBase
{
public:
    TReferenceControllerWithDeleter(ObjectType* InObject, DeleterType&& InDeleter)
        : Object(InObject), Deleter(std::move(InDeleter))
    {}

    void DestroyObject() override { Deleter(Object); }
    void DestroySelf() override
    {
        this->~TReferenceControllerWithDeleter();
        FMemory::Free(this);
    }

private:
    ObjectType* Object;
    [[no_unique_address]] DeleterType Deleter;
};

// What MakeShareable returns: a raw pointer on its way into a TSharedPtr or TSharedRef, which makes
// the controller. Meant to be converted at once; a proxy that is dropped leaks its object.
template <typename ObjectType, typename DeleterType = FDefaultDeleter> struct TRawPtrProxy
{
    ObjectType* Object;
    [[no_unique_address]] DeleterType Deleter;
};

template <typename ObjectType, typename DeleterType>
FReferenceControllerBase* NewRawController(ObjectType* Object, DeleterType Deleter)
{
    return NewWithFMemory<TReferenceControllerWithDeleter<ObjectType, DeleterType>>(Object, std::move(Deleter));
}

struct FAdoptReference
{};

// The one door into the pointers' private state, for the casts and for setting self-references.
struct FAccess
{
    template <typename PointerType> static FReferenceControllerBase* GetController(const PointerType& Pointer)
    {
        return Pointer.Controller;
    }

    // Wraps a reference that the caller has already counted.
    template <typename PointerType, typename ObjectType>
    static PointerType Adopt(ObjectType* Object, FReferenceControllerBase* Controller)
    {
        return PointerType(Object, Controller, FAdoptReference{});
    }

    // A self-reference that is still valid (counts alive, strong count above zero) is kept: only an
    // object whose earlier owners are all gone gets the new owner's controller.
    template <typename SharedType, typename ObjectType>
    static void EnableSharedFromThis(const TSharedFromThis<SharedType>* Base, ObjectType* Object,
                                     FReferenceControllerBase* Controller)
    {
        if (!Base->WeakThis.IsValid())
        {
            Controller->AddWeakReference();
            Base->WeakThis = Adopt<TWeakPtr<SharedType>>(
                const_cast<SharedType*>(static_cast<const SharedType*>(Object)), Controller);
        }
    }
    static void EnableSharedFromThis(...) {}
};

inline uint32 HashPointer(const void* Pointer)
{
    uint64 Value = static_cast<uint64>(reinterpret_cast<uintptr_t>(Pointer));
    Value ^= Value >> 33;
    Value *= 0xff51afd7ed558ccdULL;
    Value ^= Value >> 33;
    return static_cast<uint32>(Value);
}
} // namespace SharedPointerInternals
