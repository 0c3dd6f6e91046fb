// FMemoryLedgerStore: a store held in this process's memory. The writer keeps one beside the real
// store as what this process knows, and answers from it while the real store cannot be read; it
// also serves tests as the plainest store there is.
#pragma once

#include "Containers/Array.h"
#include "Store/LedgerStore.h"

class FMemoryLedgerStore : public ILedgerStore
{
public:
    bool Open(FString& OutError) override;
    bool IsOpen() const override { return true; }
    void Close() override {}
    bool Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
               TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError) override;
    bool ReadHistory(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                     FString& OutError) override;
    FString Describe() const override { return FString(TEXT("memory")); }

    // Takes a snapshot read from elsewhere as the truth for its settings and days.
    void Remember(const FString& UserKey, const FLedgerUserSnapshot& Snapshot);

private:
    void ReadUserRows(const FString& UserKey, const FCalendarDay& Day, FLedgerUserSnapshot& OutSnapshot);

    struct FUserRows
    {
        FString UserKey;
        TOptional<FPlayTimeLedgerUserSettings> Settings;
        // Ascending by day.
        TArray<FPlayTimeLedgerDay> Days;
    };

    FUserRows* FindUser(const FString& UserKey);
    FUserRows& FindOrAddUser(const FString& UserKey);
    static FPlayTimeLedgerDay& FindOrAddDay(FUserRows& User, const FCalendarDay& Day);

    TArray<FUserRows> Users;
};
