// FFullDiskStore: a real store whose writes fail while bFull (a full disk) and whose reads still
// work, counting the writes it refused and the largest batch among them.
#pragma once

#include "PlayTimeLedger/Store/ForwardingLedgerStore.h"

#include <atomic>

class FFullDiskStore : public FForwardingLedgerStore
{
public:
    using FForwardingLedgerStore::FForwardingLedgerStore;

    bool Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
               TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError) override
    {
        if (!bFull || Batch.IsEmpty())
        {
            return FForwardingLedgerStore::Flush(Batch, Reads, OutSnapshots, OutError);
        }
        ++FailedWrites;
        if (Batch.Increments.Num() > LargestFailedBatch.load())
        {
            LargestFailedBatch = Batch.Increments.Num();
        }
        OutError = FString(TEXT("database or disk is full"));
        return false;
    }

    std::atomic<bool> bFull{true};
    std::atomic<int32> FailedWrites{0};
    std::atomic<int32> LargestFailedBatch{0};
};
