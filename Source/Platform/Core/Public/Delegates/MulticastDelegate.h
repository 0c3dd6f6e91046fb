// TMulticastDelegate<void(Args...)>: a list of subscribers that Broadcast calls one after another,
// from the last entry of the list to the first. Each subscription returns a handle that removes it.
//
//   TMulticastDelegate<void(int32)> OnScore;
//   FDelegateHandle Handle = OnScore.AddRaw(&Board, &FBoard::ShowScore);
//   OnScore.Broadcast(42);
//   OnScore.Remove(Handle);
//
// Re-entrancy: a subscriber may add, remove, clear, broadcast again (nesting to any depth) or destroy
// the delegate while a broadcast runs. An entry that is removed, cleared or whose shared object is
// gone is skipped; such entries leave the list, the order of the others kept, only once the outermost
// broadcast has finished. Subscriptions made during a broadcast wait in a separate list until then, so
// they are not called by it and the storage of the running subscriber never moves; a delegate
// destroyed from inside its own broadcast hands its entries to that broadcast, which stops calling at
// once and frees them when it unwinds. Broadcast and Execute take no lock and allocate nothing; the
// delegate is not synchronised, so use one delegate on one thread at a time. Not copyable.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Delegates/Delegate.h"
#include "Delegates/DelegateHandle.h"

#include <new>
#include <type_traits>
#include <utility>

template <typename... Args> class TMulticastDelegate<void(Args...)>
{
    static_assert((!std::is_rvalue_reference_v<Args> && ...),
                  "A broadcast hands its arguments to several subscribers, so none may be an rvalue reference");

public:
    using FDelegate = TDelegate<void(Args...)>;

    TMulticastDelegate() = default;
    TMulticastDelegate(const TMulticastDelegate&) = delete;
    TMulticastDelegate& operator=(const TMulticastDelegate&) = delete;

    ~TMulticastDelegate()
    {
        if (UNLIKELY(ActiveScope != nullptr))
        {
            HandOverToRunningBroadcasts();
        }
    }

    // An unbound delegate is not added; the handle returned then names nothing.
    FDelegateHandle Add(const FDelegate& Delegate) { return AddEntry(FDelegate(Delegate)); }
    FDelegateHandle Add(FDelegate&& Delegate) { return AddEntry(std::move(Delegate)); }

    template <typename FunctorType> FDelegateHandle AddLambda(FunctorType&& Functor)
    {
        return AddEntry(FDelegate::CreateLambda(std::forward<FunctorType>(Functor)));
    }
    template <typename UserClass, typename MethodType> FDelegateHandle AddRaw(UserClass* Object, MethodType Method)
    {
        return AddEntry(FDelegate::CreateRaw(Object, Method));
    }
    template <typename UserClass, typename MethodType>
    FDelegateHandle AddSP(const TSharedRef<UserClass>& Object, MethodType Method)
    {
        return AddEntry(FDelegate::CreateSP(Object, Method));
    }
    template <typename UserClass, typename MethodType> FDelegateHandle AddSP(UserClass* Object, MethodType Method)
    {
        return AddEntry(FDelegate::CreateSP(Object, Method));
    }
    template <typename FunctionType> FDelegateHandle AddStatic(FunctionType* Function)
    {
        return AddEntry(FDelegate::CreateStatic(Function));
    }

    // False for a handle that names nothing here, was removed already or was cleared.
    bool Remove(FDelegateHandle Handle)
    {
        if (!Handle.IsValid())
        {
            return false;
        }
        FEntry* Found = FindEntry(Entries, Handle);
        if (!Found)
        {
            Found = FindEntry(Pending, Handle);
        }
        if (!Found)
        {
            return false;
        }
        Found->MarkRemoved();
        bHasStaleEntries = true;
        CleanUpUnlessBroadcasting();
        return true;
    }

    // Removes every subscription bound to Object (raw or shared member-function bindings, also those
    // whose shared object is gone) and answers how many.
    int32 RemoveAll(const void* Object)
    {
        const int32 Removed = MarkBoundTo(Entries, Object) + MarkBoundTo(Pending, Object);
        if (Removed > 0)
        {
            bHasStaleEntries = true;
            CleanUpUnlessBroadcasting();
        }
        return Removed;
    }

    void Clear()
    {
        for (FEntry& Entry : Entries)
        {
            Entry.MarkRemoved();
        }
        for (FEntry& Entry : Pending)
        {
            Entry.MarkRemoved();
        }
        bHasStaleEntries = true;
        CleanUpUnlessBroadcasting();
    }

    // True while some subscription, also one made during the running broadcast, can still be called.
    bool IsBound() const
    {
        for (const FEntry& Entry : Entries)
        {
            if (Entry.IsLive())
            {
                return true;
            }
        }
        for (const FEntry& Entry : Pending)
        {
            if (Entry.IsLive())
            {
                return true;
            }
        }
        return false;
    }

    // Calls every subscriber from the last entry to the first, each with its own copy of a by-value
    // argument. What every broadcast pays for re-entrancy is one word on its stack (the outer
    // broadcast's scope, with room for event bits), published to the delegate for the calls and
    // withdrawn after them; the rest (tidying the list, handing entries over) runs only once a
    // subscriber has changed the list, destroyed the delegate or was found gone, which those bits say.
    void Broadcast(Args... Params)
    {
        // An empty list is walked too: its walk is empty, and one branch fewer serves the common case.
        FBroadcastScope Scope(ActiveScope);
        ActiveScope = &Scope;
        CallEntries(Scope, Entries.GetData(), Entries.Num(), Params...);
        const uintptr_t OuterAndEvents = Scope.OuterAndEvents;
        if (UNLIKELY((OuterAndEvents & FBroadcastScope::EventMask) != 0))
        {
            if (Scope.Has(Destroyed))
            {
                // The delegate is gone: only the scopes are touched.
                EndDestroyedScope(Scope);
                return;
            }
            EndEventfulScope(Scope.GetOuter());
            return;
        }
        ActiveScope = reinterpret_cast<FBroadcastScope*>(OuterAndEvents);
    }

private:
    using FInvoke = bool (*)(void* Storage, Args&&... Params);

    struct FEntry
    {
        FDelegate Delegate;
        FDelegateHandle Handle;
        // The binding's call, copied out of its vtable so that a broadcast reaches it in one load. Null
        // once the entry is removed or cleared; the entry itself leaves the list later.
        FInvoke Invoke;

        FEntry(FDelegate&& InDelegate, FDelegateHandle InHandle)
            : Delegate(std::move(InDelegate)), Handle(InHandle), Invoke(Delegate.VTable->ExecuteIfSafe)
        {}

        void MarkRemoved()
        {
            Handle.Reset();
            Invoke = nullptr;
        }
        bool IsLive() const { return Invoke && Delegate.IsBound(); }
    };

    // What happened to the list while a scope was active.
    enum EScopeEvent : uint8
    {
        // Stale entries or pending subscriptions wait for the outermost scope to tidy them.
        NeedsTidying = 1,
        // The delegate was destroyed; set on the innermost scope, then on each outer one as they unwind.
        Destroyed = 2,
        // This scope holds the destroyed delegate's entries.
        HoldsOrphans = 4,
    };

    // Lives on the stack of each broadcast (and of a clean-up) while it runs. The scope it runs inside
    // and the events share one word, so that setting the scope up is a single store; scopes are at
    // least 8-byte aligned, which leaves the pointer's three low bits to the events. Trivially
    // destructible, so the fast path pays for no destructor: whoever sees Destroyed calls
    // ReleaseOrphans or hands the orphans outwards.
    struct alignas(8) FBroadcastScope
    {
        static constexpr uintptr_t EventMask = 7;
        static_assert((NeedsTidying | Destroyed | HoldsOrphans) <= EventMask);

        explicit FBroadcastScope(FBroadcastScope* Outer) : OuterAndEvents(reinterpret_cast<uintptr_t>(Outer)) {}

        FBroadcastScope* GetOuter() const { return reinterpret_cast<FBroadcastScope*>(OuterAndEvents & ~EventMask); }
        bool Has(EScopeEvent Event) const { return (OuterAndEvents & Event) != 0; }
        void Mark(EScopeEvent Event) { OuterAndEvents |= Event; }

        uintptr_t OuterAndEvents;
        // The destroyed delegate's entries, passed outwards until the outermost scope unwinds; raw
        // storage, so that the scope needs no destructor.
        alignas(TArray<FEntry>) unsigned char Orphans[sizeof(TArray<FEntry>)];

        TArray<FEntry>& GetOrphans() { return *std::launder(reinterpret_cast<TArray<FEntry>*>(Orphans)); }
        void Adopt(TArray<FEntry>&& InEntries)
        {
            ::new (static_cast<void*>(Orphans)) TArray<FEntry>(std::move(InEntries));
            Mark(HoldsOrphans);
        }
        FORCENOINLINE void ReleaseOrphans()
        {
            if (Has(HoldsOrphans))
            {
                OuterAndEvents &= ~uintptr_t(HoldsOrphans);
                GetOrphans().~TArray<FEntry>();
            }
        }
    };
    static_assert(std::is_trivially_destructible_v<FBroadcastScope>);

    FDelegateHandle AddEntry(FDelegate&& Delegate)
    {
        if (!Delegate.IsBound())
        {
            return FDelegateHandle();
        }
        const FDelegateHandle Handle(FDelegateHandle::GenerateNewHandle);
        if (ActiveScope)
        {
            Pending.Emplace(std::move(Delegate), Handle);
            ActiveScope->Mark(NeedsTidying);
        }
        else
        {
            Entries.Emplace(std::move(Delegate), Handle);
        }
        return Handle;
    }

    static FEntry* FindEntry(TArray<FEntry>& List, FDelegateHandle Handle)
    {
        for (FEntry& Entry : List)
        {
            if (Entry.Handle == Handle)
            {
                return &Entry;
            }
        }
        return nullptr;
    }

    static int32 MarkBoundTo(TArray<FEntry>& List, const void* Object)
    {
        int32 Marked = 0;
        for (FEntry& Entry : List)
        {
            if (Entry.Invoke && Entry.Delegate.IsBoundToObject(Object))
            {
                Entry.MarkRemoved();
                ++Marked;
            }
        }
        return Marked;
    }

    // Walks storage taken before the first call: nothing below moves or frees it while the scope is
    // active. After a subscriber destroyed the delegate, every remaining entry is marked removed, so
    // the walk calls nothing and writes nothing more to the delegate.
    FORCEINLINE void CallEntries(FBroadcastScope& Scope, FEntry* Data, int32 Count, Args&... Params)
    {
        for (FEntry* Entry = Data + Count; Entry != Data;)
        {
            --Entry;
            if (const FInvoke Invoke = Entry->Invoke)
            {
                if (UNLIKELY(!Invoke(Entry->Delegate.Storage, static_cast<Args>(Params)...)))
                {
                    bHasStaleEntries = true;
                    Scope.Mark(NeedsTidying);
                }
            }
        }
    }

    void CleanUpUnlessBroadcasting()
    {
        if (ActiveScope)
        {
            ActiveScope->Mark(NeedsTidying);
            return;
        }
        Tidy();
    }

    // A clean-up in a scope of its own, which a binding's destructor may re-enter.
    FORCENOINLINE void Tidy()
    {
        FBroadcastScope Scope(nullptr);
        ActiveScope = &Scope;
        FinishScope(Scope);
        if (Scope.Has(Destroyed))
        {
            Scope.ReleaseOrphans();
        }
    }

    // A broadcast's end after the list changed: a nested broadcast passes the tidying on to the one it
    // runs in, the outermost tidies.
    FORCENOINLINE void EndEventfulScope(FBroadcastScope* Outer)
    {
        ActiveScope = Outer;
        if (Outer)
        {
            Outer->Mark(NeedsTidying);
            return;
        }
        Tidy();
    }

    // A broadcast's end after the delegate was destroyed under it: the outer broadcast learns it and
    // takes the orphans, or the outermost frees them. Static: there is no delegate any more.
    static FORCENOINLINE void EndDestroyedScope(FBroadcastScope& Scope)
    {
        FBroadcastScope* const Outer = Scope.GetOuter();
        if (!Outer)
        {
            Scope.ReleaseOrphans();
            return;
        }
        Outer->Mark(Destroyed);
        if (Scope.Has(HoldsOrphans))
        {
            Outer->Adopt(std::move(Scope.GetOrphans()));
            Scope.ReleaseOrphans();
        }
    }

    // Hands the entries to the innermost running scope, which passes them outwards as the scopes
    // unwind; the entries are marked removed first, so the walks still running call nothing more.
    FORCENOINLINE void HandOverToRunningBroadcasts()
    {
        for (FEntry& Entry : Entries)
        {
            Entry.MarkRemoved();
        }
        ActiveScope->Mark(Destroyed);
        ActiveScope->Adopt(std::move(Entries));
    }

    // Drops dead entries and merges the subscriptions made meanwhile. The scope stays active while
    // bindings are destroyed one at a time with the lists consistent, so whatever their destructors do
    // to this delegate (subscribe, remove, broadcast, destroy it) is deferred or noticed here.
    FORCENOINLINE void FinishScope(FBroadcastScope& Scope)
    {
        while (bHasStaleEntries || !Pending.IsEmpty())
        {
            if (bHasStaleEntries)
            {
                bHasStaleEntries = false;
                int32 Kept = 0;
                for (int32 Index = 0; Index < Entries.Num(); ++Index)
                {
                    if (Entries[Index].IsLive())
                    {
                        if (Kept != Index)
                        {
                            std::swap(Entries[Kept], Entries[Index]);
                        }
                        ++Kept;
                    }
                }
                for (int32 Dead = Entries.Num() - Kept; Dead > 0; --Dead)
                {
                    {
                        FEntry Dying = Entries.Pop(false);
                    }
                    if (Scope.Has(Destroyed))
                    {
                        return;
                    }
                }
            }
            if (!Pending.IsEmpty())
            {
                {
                    TArray<FEntry> Incoming(std::move(Pending));
                    for (FEntry& Entry : Incoming)
                    {
                        if (Entry.Invoke)
                        {
                            Entries.Add(std::move(Entry));
                        }
                    }
                }
                if (Scope.Has(Destroyed))
                {
                    return;
                }
            }
        }
        if (Entries.IsEmpty())
        {
            Entries.Empty();
        }
        ActiveScope = nullptr;
    }

    TArray<FEntry> Entries;
    // Subscriptions made while a broadcast or clean-up runs.
    TArray<FEntry> Pending;
    // The innermost running broadcast or clean-up.
    FBroadcastScope* ActiveScope = nullptr;
    // Some entry was removed, cleared or found dead since the last tidying.
    bool bHasStaleEntries = false;
};
