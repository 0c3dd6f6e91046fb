// FMemoryLedgerStore: a store held in this process's memory. The writer keeps one beside the real
// store as what this process knows, and answers from it while the real store cannot be read; it
// also serves tests as the plainest store there is.
#pragma once

#include "Containers/Array.h"
#include "Containers/HashMap.h"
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
        TOptional<FPlayTimeLedgerUserSettings> Settings;
        // Ascending by day.
        TArray<FPlayTimeLedgerDay> Days;
    };

    FUserRows* FindUser(const FString& UserKey) { return Users.Find(UserKey); }
    // Valid until the next user is added.
    FUserRows& FindOrAddUser(const FString& UserKey) { return Users.FindOrAdd(UserKey); }
    static FPlayTimeLedgerDay& FindOrAddDay(FUserRows& User, const FCalendarDay& Day);

    THashMap<FString, FUserRows> Users;
};
