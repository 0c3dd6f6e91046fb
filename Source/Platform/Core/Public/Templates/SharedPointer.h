// Shared ownership with thread-safe counts. TSharedRef is never null, TSharedPtr may be, TWeakPtr
// observes without owning and is pinned to a TSharedPtr for use. An object dies with its last strong
// reference; its counts die with the last weak one.
//
//   TSharedRef<FUser> User = MakeShared<FUser>(Id);     // one FMemory block for object and counts
//   TWeakPtr<FUser> Watcher = User;
//   if (TSharedPtr<FUser> Pinned = Watcher.Pin()) { Pinned->Greet(); }
//
// Counts are atomic (relaxed increments, acquire-release decrements), so references to one object may
// be copied and dropped on any thread; the pointers themselves are not synchronised, so one pointer
// variable must not be written by two threads at once. The object is destroyed on the thread that
// drops the last strong reference. Controllers and MakeShared blocks come from FMemory and are freed
// through the controller's own virtual functions, by the library that made them.
#pragma once

#include "Templates/SharedPointerInternals.h"
#include "Templates/TriviallyRelocatable.h"

#include <cstddef>

template <typename ObjectType> class TSharedRef
{
public:
    using ElementType = ObjectType;

    // Takes ownership of a MakeShareable pointer, which must not be null.
    template <typename OtherType, typename DeleterType>
    requires std::is_convertible_v<OtherType*, ObjectType*>
    TSharedRef(SharedPointerInternals::TRawPtrProxy<OtherType, DeleterType>&& Proxy) : Object(Proxy.Object)
    {
        checkf(Proxy.Object, "MakeShareable(nullptr) cannot become a TSharedRef; use a TSharedPtr");
        Controller = SharedPointerInternals::NewRawController(Proxy.Object, std::move(Proxy.Deleter));
        SharedPointerInternals::FAccess::EnableSharedFromThis(Proxy.Object, Proxy.Object, Controller);
    }

    TSharedRef(const TSharedRef& Other) : Object(Other.Object), Controller(Other.Controller)
    {
        Controller->AddSharedReference();
    }
    // A reference is never null, so moving copies; move assignment swaps instead.
    TSharedRef(TSharedRef&& Other) : TSharedRef(static_cast<const TSharedRef&>(Other)) {}

    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TSharedRef(const TSharedRef<OtherType>& Other)
        : Object(Other.Object), Controller(Other.Controller)
    {
        Controller->AddSharedReference();
    }

    ~TSharedRef() { Controller->ReleaseSharedReference(); }

    TSharedRef& operator=(const TSharedRef& Other)
    {
        Other.Controller->AddSharedReference();
        SharedPointerInternals::FReferenceControllerBase* Old = Controller;
        Object = Other.Object;
        Controller = Other.Controller;
        Old->ReleaseSharedReference();
        return *this;
    }
    TSharedRef& operator=(TSharedRef&& Other) noexcept
    {
        std::swap(Object, Other.Object);
        std::swap(Controller, Other.Controller);
        return *this;
    }

    ObjectType* Get() const { return Object; }
    ObjectType* operator->() const { return Object; }
    std::add_lvalue_reference_t<ObjectType> operator*() const { return *Object; }

    int32 GetSharedReferenceCount() const { return Controller->GetSharedReferenceCount(); }
    bool IsUnique() const { return GetSharedReferenceCount() == 1; }

private:
    template <typename> friend class TSharedRef;
    template <typename> friend class TSharedPtr;
    template <typename> friend class TWeakPtr;
    friend struct SharedPointerInternals::FAccess;

    TSharedRef(ObjectType* InObject, SharedPointerInternals::FReferenceControllerBase* InController,
               SharedPointerInternals::FAdoptReference)
        : Object(InObject), Controller(InController)
    {}

    ObjectType* Object;
    SharedPointerInternals::FReferenceControllerBase* Controller;
};

template <typename ObjectType> class TSharedPtr
{
public:
    using ElementType = ObjectType;

    TSharedPtr() = default;
    TSharedPtr(std::nullptr_t) {}

    // Takes ownership of a MakeShareable pointer; a null one gives a null TSharedPtr.
    template <typename OtherType, typename DeleterType>
    requires std::is_convertible_v<OtherType*, ObjectType*>
    TSharedPtr(SharedPointerInternals::TRawPtrProxy<OtherType, DeleterType>&& Proxy) : Object(Proxy.Object)
    {
        if (Proxy.Object)
        {
            Controller = SharedPointerInternals::NewRawController(Proxy.Object, std::move(Proxy.Deleter));
            SharedPointerInternals::FAccess::EnableSharedFromThis(Proxy.Object, Proxy.Object, Controller);
        }
    }

    TSharedPtr(const TSharedPtr& Other) : Object(Other.Object), Controller(Other.Controller) { AddReference(); }
    TSharedPtr(TSharedPtr&& Other) noexcept
        : Object(std::exchange(Other.Object, nullptr)), Controller(std::exchange(Other.Controller, nullptr))
    {}

    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TSharedPtr(const TSharedPtr<OtherType>& Other)
        : Object(Other.Object), Controller(Other.Controller)
    {
        AddReference();
    }
    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TSharedPtr(TSharedPtr<OtherType>&& Other)
    noexcept : Object(std::exchange(Other.Object, nullptr)), Controller(std::exchange(Other.Controller, nullptr)) {}

    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TSharedPtr(const TSharedRef<OtherType>& Other)
        : Object(Other.Object), Controller(Other.Controller)
    {
        Controller->AddSharedReference();
    }

    ~TSharedPtr()
    {
        if (Controller)
        {
            Controller->ReleaseSharedReference();
        }
    }

    TSharedPtr& operator=(const TSharedPtr& Other)
    {
        if (Other.Controller)
        {
            Other.Controller->AddSharedReference();
        }
        Replace(Other.Object, Other.Controller);
        return *this;
    }
    TSharedPtr& operator=(TSharedPtr&& Other) noexcept
    {
        if (this != &Other)
        {
            Replace(std::exchange(Other.Object, nullptr), std::exchange(Other.Controller, nullptr));
        }
        return *this;
    }
    TSharedPtr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    bool IsValid() const { return Object != nullptr; }
    explicit operator bool() const { return Object != nullptr; }
    ObjectType* Get() const { return Object; }
    ObjectType* operator->() const
    {
        checkf(Object, "Dereferencing a null TSharedPtr; test IsValid() first");
        return Object;
    }
    std::add_lvalue_reference_t<ObjectType> operator*() const
    {
        checkf(Object, "Dereferencing a null TSharedPtr; test IsValid() first");
        return *Object;
    }

    void Reset() { Replace(nullptr, nullptr); }

    TSharedRef<ObjectType> ToSharedRef() const&
    {
        checkf(Object, "ToSharedRef called on a null TSharedPtr; test IsValid() first");
        Controller->AddSharedReference();
        return TSharedRef<ObjectType>(Object, Controller, SharedPointerInternals::FAdoptReference{});
    }
    TSharedRef<ObjectType> ToSharedRef() &&
    {
        checkf(Object, "ToSharedRef called on a null TSharedPtr; test IsValid() first");
        return TSharedRef<ObjectType>(std::exchange(Object, nullptr), std::exchange(Controller, nullptr),
                                      SharedPointerInternals::FAdoptReference{});
    }

    int32 GetSharedReferenceCount() const { return Controller ? Controller->GetSharedReferenceCount() : 0; }
    bool IsUnique() const { return GetSharedReferenceCount() == 1; }

private:
    template <typename> friend class TSharedPtr;
    template <typename> friend class TWeakPtr;
    friend struct SharedPointerInternals::FAccess;

    TSharedPtr(ObjectType* InObject, SharedPointerInternals::FReferenceControllerBase* InController,
               SharedPointerInternals::FAdoptReference)
        : Object(InObject), Controller(InController)
    {}

    void AddReference()
    {
        if (Controller)
        {
            Controller->AddSharedReference();
        }
    }

    // Takes an already counted reference; the old one goes last, since dropping it may run a
    // destructor that looks at this pointer.
    void Replace(ObjectType* NewObject, SharedPointerInternals::FReferenceControllerBase* NewController)
    {
        SharedPointerInternals::FReferenceControllerBase* Old = Controller;
        Object = NewObject;
        Controller = NewController;
        if (Old)
        {
            Old->ReleaseSharedReference();
        }
    }

    ObjectType* Object = nullptr;
    SharedPointerInternals::FReferenceControllerBase* Controller = nullptr;
};

// Observes a shared object without keeping it alive. Valid while strong references exist; Pin gives a
// TSharedPtr that keeps the object alive for as long as it is held, or null once the object is gone.
// Converting to a pointer of another class adjusts the address only while the object lives: a weak
// reference converted after its object died is null.
template <typename ObjectType> class TWeakPtr
{
public:
    using ElementType = ObjectType;

    TWeakPtr() = default;
    TWeakPtr(std::nullptr_t) {}

    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TWeakPtr(const TSharedRef<OtherType>& Shared)
        : Object(Shared.Object), Controller(Shared.Controller)
    {
        Controller->AddWeakReference();
    }
    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TWeakPtr(const TSharedPtr<OtherType>& Shared)
        : Object(Shared.Object), Controller(Shared.Controller)
    {
        AddReference();
    }

    TWeakPtr(const TWeakPtr& Other) : Object(Other.Object), Controller(Other.Controller) { AddReference(); }
    TWeakPtr(TWeakPtr&& Other) noexcept
        : Object(std::exchange(Other.Object, nullptr)), Controller(std::exchange(Other.Controller, nullptr))
    {}

    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TWeakPtr(const TWeakPtr<OtherType>& Other)
    {
        if constexpr (std::is_same_v<std::remove_cv_t<OtherType>, std::remove_cv_t<ObjectType>>)
        {
            Object = Other.Object;
            Controller = Other.Controller;
            AddReference();
        }
        else if (TSharedPtr<OtherType> Pinned = Other.Pin())
        {
            Object = Pinned.Get();
            Controller = Pinned.Controller;
            AddReference();
        }
    }

    ~TWeakPtr()
    {
        if (Controller)
        {
            Controller->ReleaseWeakReference();
        }
    }

    TWeakPtr& operator=(const TWeakPtr& Other)
    {
        if (Other.Controller)
        {
            Other.Controller->AddWeakReference();
        }
        Replace(Other.Object, Other.Controller);
        return *this;
    }
    TWeakPtr& operator=(TWeakPtr&& Other) noexcept
    {
        if (this != &Other)
        {
            Replace(std::exchange(Other.Object, nullptr), std::exchange(Other.Controller, nullptr));
        }
        return *this;
    }
    TWeakPtr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    TSharedPtr<ObjectType> Pin() const
    {
        if (Controller && Controller->ConditionallyAddSharedReference())
        {
            return TSharedPtr<ObjectType>(Object, Controller, SharedPointerInternals::FAdoptReference{});
        }
        return TSharedPtr<ObjectType>();
    }

    bool IsValid() const { return Controller && Controller->GetSharedReferenceCount() > 0; }
    void Reset() { Replace(nullptr, nullptr); }

    // Compares addresses without pinning, so it also answers for an object that is gone.
    bool HasSameObject(const void* Other) const { return static_cast<const void*>(Object) == Other; }

private:
    template <typename> friend class TWeakPtr;
    friend struct SharedPointerInternals::FAccess;

    TWeakPtr(ObjectType* InObject, SharedPointerInternals::FReferenceControllerBase* InController,
             SharedPointerInternals::FAdoptReference)
        : Object(InObject), Controller(InController)
    {}

    void AddReference()
    {
        if (Controller)
        {
            Controller->AddWeakReference();
        }
    }

    void Replace(ObjectType* NewObject, SharedPointerInternals::FReferenceControllerBase* NewController)
    {
        SharedPointerInternals::FReferenceControllerBase* Old = Controller;
        Object = NewObject;
        Controller = NewController;
        if (Old)
        {
            Old->ReleaseWeakReference();
        }
    }

    ObjectType* Object = nullptr;
    SharedPointerInternals::FReferenceControllerBase* Controller = nullptr;
};

// Constructs the object and its counts in one FMemory block.
template <typename ObjectType, typename... ArgTypes> TSharedRef<ObjectType> MakeShared(ArgTypes&&... Args)
{
    using FController = SharedPointerInternals::TIntrusiveReferenceController<std::remove_cv_t<ObjectType>>;
    constexpr SIZE_T Alignment =
        alignof(FController) > FMemory::DefaultAlignment ? alignof(FController) : FMemory::DefaultAlignment;
    FController* Controller = ::new (FMemory::Malloc(sizeof(FController), Alignment)) FController();
    ObjectType* Object = ::new (static_cast<void*>(Controller->GetObjectStorage()))
        std::remove_cv_t<ObjectType>(std::forward<ArgTypes>(Args)...);
    SharedPointerInternals::FAccess::EnableSharedFromThis(Object, Object, Controller);
    return SharedPointerInternals::FAccess::Adopt<TSharedRef<ObjectType>>(Object, Controller);
}

// Hands a heap object to shared ownership: convert the result to a TSharedPtr or TSharedRef at once.
// Nothing may own the object yet. The default deleter is `delete Object`; an object deriving from
// TSharedFromThis gets its self-reference, unless that one is still valid.
template <typename ObjectType>
[[nodiscard]] SharedPointerInternals::TRawPtrProxy<ObjectType> MakeShareable(ObjectType* Object)
{
    return {Object, {}};
}

// As above, with Deleter(Object) called instead of `delete` when the last strong reference goes. The
// deleter is not called for a null Object.
template <typename ObjectType, typename DeleterType>
[[nodiscard]] SharedPointerInternals::TRawPtrProxy<ObjectType, std::decay_t<DeleterType>>
MakeShareable(ObjectType* Object, DeleterType&& Deleter)
{
    return {Object, std::forward<DeleterType>(Deleter)};
}

template <typename ToType, typename FromType> TSharedRef<ToType> StaticCastSharedRef(const TSharedRef<FromType>& Shared)
{
    using SharedPointerInternals::FAccess;
    FAccess::GetController(Shared)->AddSharedReference();
    return FAccess::Adopt<TSharedRef<ToType>>(static_cast<ToType*>(Shared.Get()), FAccess::GetController(Shared));
}

template <typename ToType, typename FromType> TSharedRef<ToType> ConstCastSharedRef(const TSharedRef<FromType>& Shared)
{
    using SharedPointerInternals::FAccess;
    FAccess::GetController(Shared)->AddSharedReference();
    return FAccess::Adopt<TSharedRef<ToType>>(const_cast<ToType*>(Shared.Get()), FAccess::GetController(Shared));
}

template <typename ToType, typename FromType> TSharedPtr<ToType> StaticCastSharedPtr(const TSharedPtr<FromType>& Shared)
{
    using SharedPointerInternals::FAccess;
    if (!Shared.IsValid())
    {
        return TSharedPtr<ToType>();
    }
    FAccess::GetController(Shared)->AddSharedReference();
    return FAccess::Adopt<TSharedPtr<ToType>>(static_cast<ToType*>(Shared.Get()), FAccess::GetController(Shared));
}

template <typename ToType, typename FromType> TSharedPtr<ToType> ConstCastSharedPtr(const TSharedPtr<FromType>& Shared)
{
    using SharedPointerInternals::FAccess;
    if (!Shared.IsValid())
    {
        return TSharedPtr<ToType>();
    }
    FAccess::GetController(Shared)->AddSharedReference();
    return FAccess::Adopt<TSharedPtr<ToType>>(const_cast<ToType*>(Shared.Get()), FAccess::GetController(Shared));
}

// Gives an object that shared references own a way back to them. Derive the object's class from
// TSharedFromThis<ThatClass>; the weak self-reference is this base's only data member. MakeShared and
// MakeShareable set it; until then, and while the object is being destroyed, AsShared fails its check.
// Copying the object does not copy the self-reference.
template <typename ObjectType> class TSharedFromThis
{
public:
    TSharedRef<ObjectType> AsShared()
    {
        TSharedPtr<ObjectType> Shared = WeakThis.Pin();
        checkf(Shared.IsValid(), "AsShared: no shared reference owns this object (it was not made by MakeShared or "
                                 "MakeShareable, or it is being destroyed)");
        return std::move(Shared).ToSharedRef();
    }
    TSharedRef<const ObjectType> AsShared() const
    {
        TSharedPtr<const ObjectType> Shared = WeakThis.Pin();
        checkf(Shared.IsValid(), "AsShared: no shared reference owns this object (it was not made by MakeShared or "
                                 "MakeShareable, or it is being destroyed)");
        return std::move(Shared).ToSharedRef();
    }

    TWeakPtr<ObjectType> AsWeak() { return WeakThis; }
    TWeakPtr<const ObjectType> AsWeak() const { return WeakThis; }

    bool DoesSharedInstanceExist() const { return WeakThis.IsValid(); }

protected:
    TSharedFromThis() = default;
    TSharedFromThis(const TSharedFromThis&) {}
    TSharedFromThis& operator=(const TSharedFromThis&) { return *this; }
    ~TSharedFromThis() = default;

    // A reference typed as a class further down the hierarchy: SharedThis(this).
    template <typename OtherType> static TSharedRef<OtherType> SharedThis(OtherType* This)
    {
        return StaticCastSharedRef<OtherType>(This->AsShared());
    }

private:
    friend struct SharedPointerInternals::FAccess;

    mutable TWeakPtr<ObjectType> WeakThis;
};

template <typename A, typename B> bool operator==(const TSharedRef<A>& Left, const TSharedRef<B>& Right)
{
    return Left.Get() == Right.Get();
}
template <typename A, typename B> bool operator==(const TSharedPtr<A>& Left, const TSharedPtr<B>& Right)
{
    return Left.Get() == Right.Get();
}
template <typename A, typename B> bool operator==(const TSharedPtr<A>& Left, const TSharedRef<B>& Right)
{
    return Left.Get() == Right.Get();
}
template <typename A> bool operator==(const TSharedPtr<A>& Left, std::nullptr_t)
{
    return !Left.IsValid();
}
template <typename A> bool operator==(const TSharedRef<A>&, std::nullptr_t)
{
    return false;
}

template <typename ObjectType> uint32 GetTypeHash(const TSharedRef<ObjectType>& Shared)
{
    return SharedPointerInternals::HashPointer(Shared.Get());
}
template <typename ObjectType> uint32 GetTypeHash(const TSharedPtr<ObjectType>& Shared)
{
    return SharedPointerInternals::HashPointer(Shared.Get());
}

// Two pointers each: moved as bytes, no count changes.
template <typename ObjectType> struct TIsTriviallyRelocatable<TSharedRef<ObjectType>> : std::true_type
{};
template <typename ObjectType> struct TIsTriviallyRelocatable<TSharedPtr<ObjectType>> : std::true_type
{};
