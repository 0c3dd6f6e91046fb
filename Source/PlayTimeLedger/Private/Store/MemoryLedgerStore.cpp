#include "Store/MemoryLedgerStore.h"

bool FMemoryLedgerStore::Open(FString& /*OutError*/)
{
    return true;
}

bool FMemoryLedgerStore::Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
                               TArray<FLedgerUserSnapshot>& OutSnapshots, FString& /*OutError*/)
{
    for (const FLedgerIncrement& Increment : Batch.Increments)
    {
        FPlayTimeLedgerDay& Stored = FindOrAddDay(FindOrAddUser(*Increment.UserKey), Increment.Amount.Day);
        Stored.PlayedSeconds += Increment.Amount.PlayedSeconds;
        Stored.BonusMinutes =
            FPlayTimeLedgerDay::StoredBonus(int64(Stored.BonusMinutes) + Increment.Amount.BonusMinutes);
    }
    for (const FLedgerSettingsChange& Change : Batch.Settings)
    {
        FindOrAddUser(*Change.UserKey).Settings = Change.Settings;
    }
    OutSnapshots.Reset();
    for (const FLedgerReadRequest& Read : Reads)
    {
        ReadUserRows(*Read.UserKey, Read.Day, OutSnapshots[OutSnapshots.Emplace()]);
    }
    return true;
}

void FMemoryLedgerStore::ReadUserRows(const FString& UserKey, const FCalendarDay& Day, FLedgerUserSnapshot& OutSnapshot)
{
    OutSnapshot = FLedgerUserSnapshot();
    OutSnapshot.Requested.Day = Day;
    const FUserRows* User = FindUser(UserKey);
    if (!User)
    {
        return;
    }
    OutSnapshot.Settings = User->Settings;
    for (const FPlayTimeLedgerDay& Stored : User->Days)
    {
        if (Stored.Day == Day)
        {
            OutSnapshot.Requested = Stored;
        }
    }
    if (!User->Days.IsEmpty())
    {
        OutSnapshot.Latest = User->Days.Last();
    }
    FString Unused;
    ReadHistory(UserKey, FLedgerUserSnapshot::NumRecentDays, OutSnapshot.Recent, Unused);
}

bool FMemoryLedgerStore::ReadHistory(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                                     FString& /*OutError*/)
{
    OutDays.Reset();
    const FUserRows* User = FindUser(UserKey);
    if (!User)
    {
        return true;
    }
    for (int32 Index = User->Days.Num() - 1; Index >= 0 && OutDays.Num() < NumDays; --Index)
    {
        OutDays.Add(User->Days[Index]);
    }
    return true;
}

void FMemoryLedgerStore::Remember(const FString& UserKey, const FLedgerUserSnapshot& Snapshot)
{
    FUserRows& User = FindOrAddUser(UserKey);
    User.Settings = Snapshot.Settings;
    FindOrAddDay(User, Snapshot.Requested.Day) = Snapshot.Requested;
    if (Snapshot.Latest.IsSet())
    {
        FindOrAddDay(User, Snapshot.Latest->Day) = Snapshot.Latest.GetValue();
    }
    for (const FPlayTimeLedgerDay& Recent : Snapshot.Recent)
    {
        FindOrAddDay(User, Recent.Day) = Recent;
    }
}

FPlayTimeLedgerDay& FMemoryLedgerStore::FindOrAddDay(FUserRows& User, const FCalendarDay& Day)
{
    int32 Index = 0;
    while (Index < User.Days.Num() && User.Days[Index].Day < Day)
    {
        ++Index;
    }
    if (Index < User.Days.Num() && User.Days[Index].Day == Day)
    {
        return User.Days[Index];
    }
    FPlayTimeLedgerDay Added;
    Added.Day = Day;
    User.Days.Insert(Added, Index);
    return User.Days[Index];
}
