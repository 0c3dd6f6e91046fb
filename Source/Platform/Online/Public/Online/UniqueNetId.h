// FUniqueNetId: an opaque id of one user, given out by an online subsystem. Ids are immutable and
// always held through a shared reference, so a copy of the reference is all it takes to keep one:
//
//   FUniqueNetIdPtr Id = Identity->GetUniquePlayerId(0);
//   if (Id && *Id == *OtherId) { ... }
//
// Two ids are equal when they name the same user; an id of one subsystem never equals one of another.
// The text form is for log messages; it is not guaranteed to be unique across subsystems.
#pragma once

#include "CoreTypes.h"
#include "Strings/Name.h"
#include "Strings/String.h"
#include "Templates/SharedPointer.h"

class FUniqueNetId
{
public:
    virtual ~FUniqueNetId();

    virtual bool Compare(const FUniqueNetId& Other) const = 0;
    virtual FString ToString() const = 0;
    // The kind of id, named after the subsystem that gives them out.
    virtual FName GetType() const = 0;

    bool operator==(const FUniqueNetId& Other) const { return Compare(Other); }
    bool operator!=(const FUniqueNetId& Other) const { return !Compare(Other); }
};

using FUniqueNetIdRef = TSharedRef<const FUniqueNetId>;
using FUniqueNetIdPtr = TSharedPtr<const FUniqueNetId>;
