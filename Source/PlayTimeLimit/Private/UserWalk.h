// The walk shared by the check pass, NotifyNow and the dump. It visits the entries that existed when
// it began, by index, re-checking the bound at every step, and holds a strong reference to the record
// being called: the code it calls may register or unregister users without the walk ever reading a
// released record or a slot past the end. It allocates nothing.
#pragma once

#include "Containers/Array.h"
#include "PlayTimeLimitUser.h"
#include "Templates/SharedPointer.h"

template <typename FunctionType>
void ForEachUserInWalk(const TArray<TSharedRef<FPlayTimeLimitUser>>& Users, FunctionType&& Function)
{
    const int32 NumAtStart = Users.Num();
    for (int32 Index = 0; Index < NumAtStart && Index < Users.Num(); ++Index)
    {
        const TSharedRef<FPlayTimeLimitUser> User = Users[Index];
        Function(*User);
    }
}
