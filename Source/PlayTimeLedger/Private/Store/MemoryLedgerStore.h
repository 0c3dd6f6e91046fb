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
                     TArray<FPlayTimeLedgerTitleDay>& OutTitles, FString& OutError) override;
    FString Describe() const override { return FString(TEXT("memory")); }
    void SetTitle(const FString& InTitle) override { Title = InTitle; }

    // Takes a snapshot read from elsewhere as the truth for its settings and days, and for this
    // title's share of the requested day; other titles' shares stay as known.
    void Remember(const FString& UserKey, const FLedgerUserSnapshot& Snapshot);
    // Takes titles' shares of days read from elsewhere (the outbox's cache).
    void RememberTitles(const FString& UserKey, const TArray<FPlayTimeLedgerTitleDay>& Titles);

private:
    void ReadUserRows(const FString& UserKey, const FCalendarDay& Day, FLedgerUserSnapshot& OutSnapshot);

    struct FUserRows
    {
        TOptional<FPlayTimeLedgerUserSettings> Settings;
        // Ascending by day.
        TArray<FPlayTimeLedgerDay> Days;
        // Ascending by day, then by title.
        TArray<FPlayTimeLedgerTitleDay> Titles;
    };

    FUserRows* FindUser(const FString& UserKey) { return Users.Find(UserKey); }
    // Valid until the next user is added.
    FUserRows& FindOrAddUser(const FString& UserKey) { return Users.FindOrAdd(UserKey); }
    static FPlayTimeLedgerDay& FindOrAddDay(FUserRows& User, const FCalendarDay& Day);
    static FPlayTimeLedgerTitleDay& FindOrAddTitle(FUserRows& User, const FCalendarDay& Day, const FString& Title);

    THashMap<FString, FUserRows> Users;
    FString Title;
};
