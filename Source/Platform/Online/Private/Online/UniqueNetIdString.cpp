/*
 * Creates ids from a text and a type and compares them. The hash is computed once in the
 * constructor and cannot go stale, because text and type are const.
 */
#include "Online/UniqueNetIdString.h"

// Hashes the parameters rather than the members, so the result does not hang on the order in which
// members are initialised.
FUniqueNetIdString::FUniqueNetIdString(const FString& InId, const FName& InType)
    : Id(InId), Type(InType), Hash(HashOf(InType, InId))
{}

FUniqueNetIdString::~FUniqueNetIdString() = default;

const FName& FUniqueNetIdString::LocalType()
{
    static const FName Local(TEXT("Local"));
    return Local;
}

FUniqueNetIdRef FUniqueNetIdString::Create(const FString& Id)
{
    return Create(Id, LocalType());
}

FUniqueNetIdRef FUniqueNetIdString::Create(const FString& Id, const FName& Type)
{
    return MakeShared<FUniqueNetIdString>(Id, Type);
}

bool FUniqueNetIdString::Compare(const FUniqueNetId& Other) const
{
    if (&Other == this)
    {
        return true;
    }
    // The same text under another type is a different user, so the text is not even looked at.
    if (Other.GetType() != Type)
    {
        return false;
    }
    // Ids are compared on every registry lookup: no copy of the text when the other is one of ours.
    if (const FUniqueNetIdString* OtherString = dynamic_cast<const FUniqueNetIdString*>(&Other))
    {
        return Id.Equals(OtherString->Id, ESearchCase::CaseSensitive);
    }
    return Id.Equals(Other.ToString(), ESearchCase::CaseSensitive);
}
