// TDelegate<R(Args...)>: holds at most one callable and calls it on demand. The callable is a
// lambda or functor, a static function, a member function on a raw object (not tracked) or a member
// function on a shared object (tracked through a weak reference: once the object is gone the
// delegate answers IsBound() false, and Execute pins the object for the length of the call).
//
//   TDelegate<int32(int32)> Twice = TDelegate<int32(int32)>::CreateLambda([](int32 X) { return 2 * X; });
//   if (Twice.IsBound()) { Use(Twice.Execute(4)); }
//
// Bindings of up to four pointer-sized words (a lambda of three captured pointers, any member-function
// binding) live inside the delegate, so binding, copying and moving them allocate nothing; larger ones
// go to FMemory. Execute costs one indirect call. A delegate is not synchronised: bind, unbind and
// execute one delegate on one thread at a time. The binding being executed lives in the delegate, so
// a callable that unbinds, rebinds or destroys its own delegate must touch none of its captures
// afterwards.
#pragma once

#include "CoreTypes.h"
#include "HAL/Memory.h"
#include "Misc/AssertionMacros.h"
#include "Templates/SharedPointer.h"

#include <new>
#include <type_traits>
#include <utility>

template <typename SignatureType> class TDelegate;
template <typename SignatureType> class TMulticastDelegate;

namespace DelegateInternals
{
inline constexpr SIZE_T InlineSize = 4 * sizeof(void*);
inline constexpr SIZE_T InlineAlignment = alignof(void*);

// The hand-written vtable shared by all delegates of one binding type and signature. Storage is the
// delegate's inline buffer, which holds the binding itself or a pointer to it.
template <typename R, typename... Args> struct TVTable
{
    R (*Execute)(void* Storage, Args&&... Params);
    // Calls unless the object of a tracked binding is gone; answers whether it called.
    bool (*ExecuteIfSafe)(void* Storage, Args&&... Params);
    bool (*IsSafeToExecute)(const void* Storage);
    const void* (*GetBoundObject)(const void* Storage);
    bool (*IsBoundToObject)(const void* Storage, const void* Object);
    // Null for a binding that can only be moved.
    void (*CopyConstruct)(void* Destination, const void* Source);
    // Moves the binding to Destination and ends it in Source.
    void (*Relocate)(void* Destination, void* Source);
    void (*Destroy)(void* Storage);
};

template <typename R, typename CallableType, typename... ParamTypes>
FORCEINLINE R InvokeAs(CallableType& Callable, ParamTypes&&... Params)
{
    if constexpr (std::is_void_v<R>)
    {
        (void)Callable(std::forward<ParamTypes>(Params)...);
    }
    else
    {
        return Callable(std::forward<ParamTypes>(Params)...);
    }
}

template <typename R, typename UserClass, typename MethodType, typename... ParamTypes>
FORCEINLINE R InvokeMethod(UserClass* Object, MethodType Method, ParamTypes&&... Params)
{
    if constexpr (std::is_void_v<R>)
    {
        (void)(Object->*Method)(std::forward<ParamTypes>(Params)...);
    }
    else
    {
        return (Object->*Method)(std::forward<ParamTypes>(Params)...);
    }
}

// Lambdas, functors and static functions.
template <typename FunctorType> struct TFunctorBinding
{
    FunctorType Functor;

    template <typename R, typename... Args> FORCEINLINE R Execute(Args&&... Params)
    {
        return InvokeAs<R>(Functor, std::forward<Args>(Params)...);
    }
    template <typename R, typename... Args> FORCEINLINE bool ExecuteIfSafe(Args&&... Params)
    {
        InvokeAs<void>(Functor, std::forward<Args>(Params)...);
        return true;
    }
    bool IsSafeToExecute() const { return true; }
    const void* GetBoundObject() const { return nullptr; }
    bool IsBoundToObject(const void*) const { return false; }
};

// A member function on an object whose lifetime the caller guarantees.
template <typename UserClass, typename MethodType> struct TRawMethodBinding
{
    UserClass* Object;
    MethodType Method;

    template <typename R, typename... Args> FORCEINLINE R Execute(Args&&... Params)
    {
        return InvokeMethod<R>(Object, Method, std::forward<Args>(Params)...);
    }
    template <typename R, typename... Args> FORCEINLINE bool ExecuteIfSafe(Args&&... Params)
    {
        InvokeMethod<void>(Object, Method, std::forward<Args>(Params)...);
        return true;
    }
    bool IsSafeToExecute() const { return true; }
    const void* GetBoundObject() const { return Object; }
    bool IsBoundToObject(const void* Other) const { return static_cast<const void*>(Object) == Other; }
};

// A member function on a shared object, held weakly and pinned for each call.
template <typename UserClass, typename MethodType> struct TSharedMethodBinding
{
    TWeakPtr<UserClass> Object;
    MethodType Method;

    template <typename R, typename... Args> R Execute(Args&&... Params)
    {
        const TSharedPtr<UserClass> Pinned = Object.Pin();
        checkf(Pinned.IsValid(), "Execute called on a delegate whose shared object is gone; test IsBound() first or "
                                 "call ExecuteIfBound()");
        return InvokeMethod<R>(Pinned.Get(), Method, std::forward<Args>(Params)...);
    }
    template <typename R, typename... Args> bool ExecuteIfSafe(Args&&... Params)
    {
        const TSharedPtr<UserClass> Pinned = Object.Pin();
        if (!Pinned.IsValid())
        {
            return false;
        }
        InvokeMethod<void>(Pinned.Get(), Method, std::forward<Args>(Params)...);
        return true;
    }
    bool IsSafeToExecute() const { return Object.IsValid(); }
    const void* GetBoundObject() const { return Object.Pin().Get(); }
    bool IsBoundToObject(const void* Other) const { return Object.HasSameObject(Other); }
};

template <typename BindingType>
inline constexpr bool bFitsInline = sizeof(BindingType) <= InlineSize && alignof(BindingType) <= InlineAlignment;

template <typename BindingType> struct TBindingOps
{
    static constexpr bool bInline = bFitsInline<BindingType>;

    static FORCEINLINE BindingType* Get(void* Storage)
    {
        if constexpr (bInline)
        {
            return std::launder(static_cast<BindingType*>(Storage));
        }
        else
        {
            return *static_cast<BindingType**>(Storage);
        }
    }
    static FORCEINLINE const BindingType* Get(const void* Storage) { return Get(const_cast<void*>(Storage)); }

    template <typename... CtorArgTypes> static void Construct(void* Storage, CtorArgTypes&&... CtorArgs)
    {
        if constexpr (bInline)
        {
            ::new (Storage) BindingType{std::forward<CtorArgTypes>(CtorArgs)...};
        }
        else
        {
            constexpr SIZE_T Alignment =
                alignof(BindingType) > FMemory::DefaultAlignment ? alignof(BindingType) : FMemory::DefaultAlignment;
            *static_cast<BindingType**>(Storage) = ::new (FMemory::Malloc(sizeof(BindingType), Alignment))
                BindingType{std::forward<CtorArgTypes>(CtorArgs)...};
        }
    }

    template <typename R, typename... Args> static R Execute(void* Storage, Args&&... Params)
    {
        return Get(Storage)->template Execute<R, Args...>(std::forward<Args>(Params)...);
    }
    template <typename R, typename... Args> static bool ExecuteIfSafe(void* Storage, Args&&... Params)
    {
        return Get(Storage)->template ExecuteIfSafe<R, Args...>(std::forward<Args>(Params)...);
    }
    static bool IsSafeToExecute(const void* Storage) { return Get(Storage)->IsSafeToExecute(); }
    static const void* GetBoundObject(const void* Storage) { return Get(Storage)->GetBoundObject(); }
    static bool IsBoundToObject(const void* Storage, const void* Object)
    {
        return Get(Storage)->IsBoundToObject(Object);
    }
    static void CopyConstruct(void* Destination, const void* Source)
    {
        if constexpr (std::is_copy_constructible_v<BindingType>)
        {
            if constexpr (bInline)
            {
                ::new (Destination) BindingType(*Get(Source));
            }
            else
            {
                Construct(Destination, *Get(Source));
            }
        }
    }
    static void Relocate(void* Destination, void* Source)
    {
        if constexpr (bInline)
        {
            BindingType* From = Get(Source);
            ::new (Destination) BindingType(std::move(*From));
            From->~BindingType();
        }
        else
        {
            *static_cast<BindingType**>(Destination) = Get(Source);
        }
    }
    static void Destroy(void* Storage)
    {
        BindingType* Binding = Get(Storage);
        Binding->~BindingType();
        if constexpr (!bInline)
        {
            FMemory::Free(Binding);
        }
    }

    template <typename R, typename... Args>
    static constexpr TVTable<R, Args...> VTable = {
        &Execute<R, Args...>,
        &ExecuteIfSafe<R, Args...>,
        &IsSafeToExecute,
        &GetBoundObject,
        &IsBoundToObject,
        std::is_copy_constructible_v<BindingType> ? &CopyConstruct : nullptr,
        &Relocate,
        &Destroy,
    };
};
} // namespace DelegateInternals

template <typename R, typename... Args> class TDelegate<R(Args...)>
{
    using FVTable = DelegateInternals::TVTable<R, Args...>;

public:
    TDelegate() = default;
    TDelegate(const TDelegate& Other) { CopyFrom(Other); }
    TDelegate(TDelegate&& Other) noexcept { MoveFrom(Other); }
    ~TDelegate()
    {
        if (VTable)
        {
            VTable->Destroy(Storage);
        }
    }

    TDelegate& operator=(const TDelegate& Other)
    {
        if (this != &Other)
        {
            TDelegate Copy(Other);
            *this = std::move(Copy);
        }
        return *this;
    }
    // The old binding is destroyed after the new one is in place, so its destructor sees a consistent
    // delegate.
    TDelegate& operator=(TDelegate&& Other) noexcept
    {
        if (this != &Other)
        {
            TDelegate Old(std::move(*this));
            MoveFrom(Other);
        }
        return *this;
    }

    template <typename FunctorType>
    requires std::is_invocable_r_v < R, std::decay_t<FunctorType>
    &, Args... > [[nodiscard]] static TDelegate CreateLambda(FunctorType&& Functor)
    {
        TDelegate Result;
        Result.template Emplace<DelegateInternals::TFunctorBinding<std::decay_t<FunctorType>>>(
            std::forward<FunctorType>(Functor));
        return Result;
    }

    // The object must outlive the binding; nothing tracks it.
    template <typename UserClass, typename MethodType>
    requires std::is_member_function_pointer_v<MethodType> && std::is_invocable_r_v<R, MethodType, UserClass*, Args...>
    [[nodiscard]] static TDelegate CreateRaw(UserClass* Object, MethodType Method)
    {
        checkf(Object, "CreateRaw needs an object");
        TDelegate Result;
        Result.template Emplace<DelegateInternals::TRawMethodBinding<UserClass, MethodType>>(Object, Method);
        return Result;
    }

    template <typename UserClass, typename MethodType>
    requires std::is_member_function_pointer_v<MethodType> && std::is_invocable_r_v<R, MethodType, UserClass*, Args...>
    [[nodiscard]] static TDelegate CreateSP(const TSharedRef<UserClass>& Object, MethodType Method)
    {
        TDelegate Result;
        Result.template Emplace<DelegateInternals::TSharedMethodBinding<UserClass, MethodType>>(
            TWeakPtr<UserClass>(Object), Method);
        return Result;
    }

    // For an object that shared references already own and whose class derives from TSharedFromThis.
    template <typename UserClass, typename MethodType>
    requires std::is_member_function_pointer_v<MethodType> && std::is_invocable_r_v<R, MethodType, UserClass*, Args...>
    [[nodiscard]] static TDelegate CreateSP(UserClass* Object, MethodType Method)
    {
        checkf(Object, "CreateSP needs an object");
        return CreateSP(StaticCastSharedRef<UserClass>(Object->AsShared()), Method);
    }

    template <typename FunctionType>
    requires std::is_function_v<FunctionType> && std::is_invocable_r_v<R, FunctionType*, Args...>
    [[nodiscard]] static TDelegate CreateStatic(FunctionType* Function)
    {
        checkf(Function, "CreateStatic needs a function");
        TDelegate Result;
        Result.template Emplace<DelegateInternals::TFunctorBinding<FunctionType*>>(Function);
        return Result;
    }

    template <typename FunctorType> void BindLambda(FunctorType&& Functor)
    {
        *this = CreateLambda(std::forward<FunctorType>(Functor));
    }
    template <typename UserClass, typename MethodType> void BindRaw(UserClass* Object, MethodType Method)
    {
        *this = CreateRaw(Object, Method);
    }
    template <typename UserClass, typename MethodType>
    void BindSP(const TSharedRef<UserClass>& Object, MethodType Method)
    {
        *this = CreateSP(Object, Method);
    }
    template <typename UserClass, typename MethodType> void BindSP(UserClass* Object, MethodType Method)
    {
        *this = CreateSP(Object, Method);
    }
    template <typename FunctionType> void BindStatic(FunctionType* Function) { *this = CreateStatic(Function); }

    // False when nothing is bound and when the object of an SP binding is gone.
    bool IsBound() const { return VTable && VTable->IsSafeToExecute(Storage); }

    R Execute(Args... Params) const
    {
        checkf(VTable, "Execute called on an unbound delegate; test IsBound() first or call ExecuteIfBound()");
        return VTable->Execute(MutableStorage(), std::forward<Args>(Params)...);
    }

    // Calls the binding if there is one whose object still lives; answers whether it called.
    bool ExecuteIfBound(Args... Params) const requires std::is_void_v<R>
    {
        return VTable && VTable->ExecuteIfSafe(MutableStorage(), std::forward<Args>(Params)...);
    }

    // The old binding is destroyed after the delegate is already empty, so its destructor may bind anew.
    void Unbind() { TDelegate Old(std::move(*this)); }

    // The raw or shared object of a member-function binding (null for the others and once a shared
    // object is gone).
    const void* GetBoundObject() const { return VTable ? VTable->GetBoundObject(Storage) : nullptr; }
    // Also answers true for a shared object that is gone, so that RemoveAll finds its bindings.
    bool IsBoundToObject(const void* Object) const
    {
        return Object && VTable && VTable->IsBoundToObject(Storage, Object);
    }

private:
    template <typename> friend class TMulticastDelegate;

    void* MutableStorage() const { return const_cast<unsigned char*>(Storage); }

    // Requires an empty delegate.
    template <typename BindingType, typename... CtorArgTypes> void Emplace(CtorArgTypes&&... CtorArgs)
    {
        using FOps = DelegateInternals::TBindingOps<BindingType>;
        FOps::Construct(Storage, std::forward<CtorArgTypes>(CtorArgs)...);
        VTable = &FOps::template VTable<R, Args...>;
    }

    // Both require an empty delegate.
    void CopyFrom(const TDelegate& Other)
    {
        if (Other.VTable)
        {
            checkf(Other.VTable->CopyConstruct, "This delegate's callable can be moved but not copied");
            Other.VTable->CopyConstruct(Storage, Other.Storage);
            VTable = Other.VTable;
        }
    }
    void MoveFrom(TDelegate& Other)
    {
        if (Other.VTable)
        {
            Other.VTable->Relocate(Storage, Other.Storage);
            VTable = std::exchange(Other.VTable, nullptr);
        }
    }

    alignas(DelegateInternals::InlineAlignment) unsigned char Storage[DelegateInternals::InlineSize];
    const FVTable* VTable = nullptr;
};
