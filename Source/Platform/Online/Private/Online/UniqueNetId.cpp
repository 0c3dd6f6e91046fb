#include "Online/UniqueNetId.h"

// Out of line so the vtable and type information live once, in this library.
FUniqueNetId::~FUniqueNetId() = default;

uint32 FUniqueNetId::GetHash() const
{
    return HashOf(GetType(), ToString());
}

uint32 FUniqueNetId::HashOf(const FName& Type, const FString& Text)
{
    return GetTypeHash(Type) ^ (GetTypeHash(Text) * 16777619u);
}
