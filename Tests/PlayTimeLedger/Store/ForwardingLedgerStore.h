// A store that passes every call on to a real one: the base of the tests' stores that watch the
// calls (which thread, how large a batch) or hold and fail some of them.
//
//   class FFullDisk : public FForwardingLedgerStore
//   {
//       using FForwardingLedgerStore::FForwardingLedgerStore;
//       bool Flush(const FLedgerBatch&, const TArray<FLedgerReadRequest>&, TArray<FLedgerUserSnapshot>&,
//                  FString& OutError) override { OutError = TEXT("full"); return false; }
//   };
#pragma once

#include "Store/LedgerStore.h"
#include "Templates/SharedPointer.h"

class FForwardingLedgerStore : public ILedgerStore
{
public:
    explicit FForwardingLedgerStore(const TSharedRef<ILedgerStore>& InInner) : Inner(InInner) {}

    bool Open(FString& OutError) override { return Inner->Open(OutError); }
    bool IsOpen() const override { return Inner->IsOpen(); }
    void Close() override { Inner->Close(); }
    bool Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
               TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError) override
    {
        return Inner->Flush(Batch, Reads, OutSnapshots, OutError);
    }
    bool ReadHistory(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                     TArray<FPlayTimeLedgerTitleDay>& OutTitles, FString& OutError) override
    {
        return Inner->ReadHistory(UserKey, NumDays, OutDays, OutTitles, OutError);
    }
    FString Describe() const override { return Inner->Describe(); }
    void SetAbortFlag(const std::atomic<bool>* Flag) override { Inner->SetAbortFlag(Flag); }
    void SetTitle(const FString& Title) override { Inner->SetTitle(Title); }

private:
    TSharedRef<ILedgerStore> Inner;
};
