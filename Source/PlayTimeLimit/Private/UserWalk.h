// The walk shared by the check pass, NotifyNow and the dump. It visits the entries that existed when
// it began, by index, re-checking the bound at every step, so the code it calls may register or
// unregister users without the walk reading a slot past the end. While any walk (or a query's call
// into a record) runs, UnregisterUser and Shutdown park the references they release in the service's
// pending list instead of dropping them, and the outermost scope drops them when it ends: no record
// is destroyed while it is being called, so the walk calls each record through a plain reference and
// touches no reference count. It allocates nothing.
#pragma once

#include "PlayTimeLimitImpl.h"

struct FUserWalk
{
    // Marks a walk, or any call into a record, for its lifetime: releases wait until the outermost
    // such scope ends, so the records reached meanwhile stay alive without a reference of their own.
    class FScope
    {
    public:
        explicit FScope(FPlayTimeLimitImpl& InService) : Service(InService) { Enter(Service); }
        ~FScope() { Leave(Service); }
        FScope(const FScope&) = delete;
        FScope& operator=(const FScope&) = delete;

    private:
        FPlayTimeLimitImpl& Service;
    };

    // Out of line, so that Tick's frequent early returns stay free of the walk's register saves.
    template <typename FunctionType>
    static FORCENOINLINE void ForEachUser(FPlayTimeLimitImpl& Service, FunctionType&& Function)
    {
        const FScope Scope(Service);
        const TArray<TSharedRef<FPlayTimeLimitUser>>& Users = Service.Users;
        const int32 NumAtStart = Users.Num();
        for (int32 Index = 0; Index < NumAtStart && Index < Users.Num(); ++Index)
        {
            Function(*Users[Index]);
        }
    }

    // Whether a release must wait for the outermost scope to end.
    static bool IsWalking(const FPlayTimeLimitImpl& Service) { return Service.WalkDepth > 0; }

private:
    static void Enter(FPlayTimeLimitImpl& Service) { ++Service.WalkDepth; }
    static void Leave(FPlayTimeLimitImpl& Service)
    {
        if (--Service.WalkDepth == 0 && UNLIKELY(!Service.PendingRelease.IsEmpty()))
        {
            ReleasePending(Service);
        }
    }

    // Moved out first, so a record's destructor sees an empty pending list and no walk.
    static FORCENOINLINE void ReleasePending(FPlayTimeLimitImpl& Service)
    {
        TArray<TSharedRef<FPlayTimeLimitUser>> Released = std::move(Service.PendingRelease);
        Released.Empty();
    }
};
