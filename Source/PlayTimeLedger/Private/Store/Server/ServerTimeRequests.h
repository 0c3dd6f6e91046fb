// FServerTimeRequests: this device's requests for more time that wait for a parent, and which of them a
// flush answer shows decided. A request is followed from its asking, or from the first answer that
// lists it pending (one asked by an earlier run); each decision is handed on once. Writer thread only.
#pragma once

#include "Containers/Array.h"
#include "Store/LedgerDevice.h"
#include "Store/LedgerStore.h"
#include "Store/Server/ServerMessages.h"

class FServerTimeRequests
{
public:
    void Asked(int64 Id, const FString& UserKey, int32 Minutes);
    // Listed: the requests of a flush answer to Reads. A followed request that a read user no longer
    // lists is dropped (the server forgot it) without an answer.
    void Take(const TArray<FServerTimeRequest>& Listed, const TArray<FLedgerReadRequest>& Reads,
              TArray<FLedgerTimeRequestAnswer>& OutDecided);
    int32 NumPending() const { return Pending.Num(); }

private:
    struct FPending
    {
        int64 Id;
        FString UserKey;
        int32 Minutes;
    };
    TArray<FPending> Pending;
};
