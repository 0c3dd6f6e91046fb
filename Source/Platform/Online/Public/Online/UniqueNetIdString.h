// FUniqueNetIdString: an id whose identity is its text, for subsystems whose users are known by a
// name. Equal when the other id has the same type and exactly the same text (letter case counts).
//
//   FUniqueNetIdRef Id = FUniqueNetIdString::Create(TEXT("Alice"));   // type "Local"
#pragma once

#include "Online/UniqueNetId.h"

class FUniqueNetIdString : public FUniqueNetId
{
public:
    // Of type LocalType().
    static FUniqueNetIdRef Create(const FString& Id);
    static FUniqueNetIdRef Create(const FString& Id, const FName& Type);

    // The type of the ids that the "Local" subsystem gives out.
    static const FName& LocalType();

    // Prefer Create: ids are meant to live behind a shared reference.
    FUniqueNetIdString(const FString& InId, const FName& InType);
    ~FUniqueNetIdString() override;

    bool Compare(const FUniqueNetId& Other) const override;
    FString ToString() const override { return Id; }
    FName GetType() const override { return Type; }
    // As the default, worked out once: registries hash an id on every lookup.
    uint32 GetHash() const override { return Hash; }

private:
    const FString Id;
    const FName Type;
    const uint32 Hash;
};
