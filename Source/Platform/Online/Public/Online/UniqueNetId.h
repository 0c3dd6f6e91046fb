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
    // Equal ids hash equal, so a registry can find one without comparing it to every other. The
    // default hashes the type and the text (building the text): an id type whose equal ids may differ
    // in text must override it, and one that holds its text overrides it to build nothing.
    virtual uint32 GetHash() const;

    bool operator==(const FUniqueNetId& Other) const { return Compare(Other); }
    bool operator!=(const FUniqueNetId& Other) const { return !Compare(Other); }

protected:
    // What the default GetHash answers for an id of this type and text.
    static uint32 HashOf(const FName& Type, const FString& Text);
};

inline uint32 GetTypeHash(const FUniqueNetId& Id)
{
    return Id.GetHash();
}

using FUniqueNetIdRef = TSharedRef<const FUniqueNetId>;
using FUniqueNetIdPtr = TSharedPtr<const FUniqueNetId>;
