/*
 * Keeps users' days, title shares and settings in arrays in memory, with the reads and writes of a
 * ledger store. Data comes in two ways: Flush adds increments to what is there, while Remember and
 * RememberTitles overwrite rows with totals already known. Both go through FindOrAddDay and
 * FindOrAddTitle, which insert in ascending order, and the reads rely on that order to find the
 * newest rows at the end.
 */
#include "Store/MemoryLedgerStore.h"

bool FMemoryLedgerStore::Open(FString& /*OutError*/)
{
    return true;
}

bool FMemoryLedgerStore::Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
                               TArray<FLedgerUserSnapshot>& OutSnapshots, FString& /*OutError*/)
{
    // Increments and settings are applied before the reads, so each snapshot already includes this
    // batch.
    for (const FLedgerIncrement& Increment : Batch.Increments)
    {
        FUserRows& User = FindOrAddUser(*Increment.UserKey);
        FPlayTimeLedgerDay& Stored = FindOrAddDay(User, Increment.Amount.Day);
        Stored.PlayedSeconds += Increment.Amount.PlayedSeconds;
        // The sum is made in 64 bits, so adding two large bonuses cannot overflow before
        // StoredBonus gets it.
        Stored.BonusMinutes =
            FPlayTimeLedgerDay::StoredBonus(int64(Stored.BonusMinutes) + Increment.Amount.BonusMinutes);
        // An increment that brings only bonus minutes makes no title row; a negative number of
        // seconds still counts against the title.
        if (Increment.Title && !Increment.Title->IsEmpty() && Increment.Amount.PlayedSeconds != 0.0)
        {
            FindOrAddTitle(User, Increment.Amount.Day, *Increment.Title).PlayedSeconds +=
                Increment.Amount.PlayedSeconds;
        }
    }
    for (const FLedgerSettingsChange& Change : Batch.Settings)
    {
        FindOrAddUser(*Change.UserKey).Settings = Change.Settings;
    }
    OutSnapshots.Reset();
    // Room for all at once: growing moved every snapshot again and again.
    OutSnapshots.Reserve(Reads.Num());
    for (const FLedgerReadRequest& Read : Reads)
    {
        ReadUserRows(*Read.UserKey, Read.Day, OutSnapshots[OutSnapshots.Emplace()]);
    }
    return true;
}

void FMemoryLedgerStore::ReadUserRows(const FString& UserKey, const FCalendarDay& Day, FLedgerUserSnapshot& OutSnapshot)
{
    // An unknown user gets this fresh snapshot with just the requested day filled in, and no row
    // is made for them.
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
    for (const FPlayTimeLedgerTitleDay& Stored : User->Titles)
    {
        if (Stored.Day == Day && !Title.IsEmpty() && Stored.Title.Equals(Title, ESearchCase::CaseSensitive))
        {
            OutSnapshot.TitlePlayedSeconds = Stored.PlayedSeconds;
        }
    }
    if (!User->Days.IsEmpty())
    {
        OutSnapshot.Latest = User->Days.Last();
    }
    // Walks back from the newest day, so Recent is newest first and starts with the same day as
    // Latest.
    for (int32 Index = User->Days.Num() - 1;
         Index >= 0 && OutSnapshot.Recent.Num() < FLedgerUserSnapshot::NumRecentDays; --Index)
    {
        OutSnapshot.Recent.Add(User->Days[Index]);
    }
}

bool FMemoryLedgerStore::ReadHistory(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                                     TArray<FPlayTimeLedgerTitleDay>& OutTitles, FString& /*OutError*/)
{
    OutDays.Reset();
    OutTitles.Reset();
    const FUserRows* User = FindUser(UserKey);
    if (!User)
    {
        return true;
    }
    for (int32 Index = User->Days.Num() - 1; Index >= 0 && OutDays.Num() < NumDays; --Index)
    {
        OutDays.Add(User->Days[Index]);
    }
    // Newest day first, each day's titles by name.
    int32 DayEnd = User->Titles.Num();
    // Titles are sorted by day and then name, so each pass takes one day's group from the end and
    // copies it forwards. With days 1, 2 and 3 stored and NumDays 2, OutDays ends at day 2: the
    // groups of days 3 and 2 are copied, and day 1 stops the loop. The IsEmpty check guards Last
    // when no day was asked for.
    while (DayEnd > 0 && !OutDays.IsEmpty() && !(User->Titles[DayEnd - 1].Day < OutDays.Last().Day))
    {
        int32 DayStart = DayEnd - 1;
        while (DayStart > 0 && User->Titles[DayStart - 1].Day == User->Titles[DayEnd - 1].Day)
        {
            --DayStart;
        }
        for (int32 Index = DayStart; Index < DayEnd; ++Index)
        {
            // A title's row of nothing comes from a store's answer for a day it did not play.
            if (User->Titles[Index].PlayedSeconds > 0.0)
            {
                OutTitles.Add(User->Titles[Index]);
            }
        }
        DayEnd = DayStart;
    }
    return true;
}

// Assigns rather than adds, so remembering the same snapshot twice changes nothing. Settings are
// replaced even when the snapshot has none. Where Requested, Latest and Recent name the same day,
// the one written last stays.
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
    if (!Title.IsEmpty())
    {
        FindOrAddTitle(User, Snapshot.Requested.Day, Title).PlayedSeconds = Snapshot.TitlePlayedSeconds;
    }
}

void FMemoryLedgerStore::RememberTitles(const FString& UserKey, const TArray<FPlayTimeLedgerTitleDay>& Titles)
{
    FUserRows& User = FindOrAddUser(UserKey);
    for (const FPlayTimeLedgerTitleDay& Share : Titles)
    {
        FindOrAddTitle(User, Share.Day, Share.Title).PlayedSeconds = Share.PlayedSeconds;
    }
}

// Returns the day's row, inserting an empty one at its sorted place: with days 3 and 5 stored, day
// 4 goes in at index 1. The reference points into the array, so it must not be used after another
// day is inserted for this user.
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

// Orders by day first and by title within a day, the grouping ReadHistory walks. A new row starts
// at zero seconds, so callers can add to it or assign it.
FPlayTimeLedgerTitleDay& FMemoryLedgerStore::FindOrAddTitle(FUserRows& User, const FCalendarDay& Day,
                                                            const FString& InTitle)
{
    int32 Index = 0;
    while (Index < User.Titles.Num() &&
           (User.Titles[Index].Day < Day || (User.Titles[Index].Day == Day && User.Titles[Index].Title < InTitle)))
    {
        ++Index;
    }
    if (Index < User.Titles.Num() && User.Titles[Index].Day == Day && User.Titles[Index].Title == InTitle)
    {
        return User.Titles[Index];
    }
    User.Titles.Insert(FPlayTimeLedgerTitleDay{Day, InTitle, 0.0}, Index);
    return User.Titles[Index];
}
