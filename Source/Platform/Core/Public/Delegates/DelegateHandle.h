// Names one subscription of a multicast delegate, so that exactly that subscription can be removed
// later. Ids are unique for the life of the process; a default-constructed handle names nothing.
//
//   FDelegateHandle Handle = OnChanged.AddLambda([] { Redraw(); });
//   OnChanged.Remove(Handle);
#pragma once

#include "CoreTypes.h"

class FDelegateHandle
{
public:
    enum EGenerateNewHandleType
    {
        GenerateNewHandle
    };

    FDelegateHandle() = default;
    explicit FDelegateHandle(EGenerateNewHandleType) : Id(GenerateNewId()) {}

    bool IsValid() const { return Id != 0; }
    void Reset() { Id = 0; }

    bool operator==(const FDelegateHandle& Other) const = default;

    friend uint32 GetTypeHash(const FDelegateHandle& Handle)
    {
        uint64 Value = Handle.Id;
        Value ^= Value >> 33;
        Value *= 0xff51afd7ed558ccdULL;
        Value ^= Value >> 33;
        return static_cast<uint32>(Value);
    }

private:
    // One process-wide counter, kept in the core library so that every library draws from it.
    static uint64 GenerateNewId();

    uint64 Id = 0;
};
