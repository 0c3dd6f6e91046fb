/*
 * Keeps users' newest days in memory so that later reads can ask only for changes. ChangedSince
 * gives the time to read from, Take merges the answer and records its time, and Fill copies the
 * merged days into a snapshot. Users are found by a linear, case-sensitive scan.
 */
#include "Store/Postgres/PostgresReadImage.h"

int32 FPostgresReadImage::IndexOf(const FString& UserKey) const
{
    for (int32 Index = 0; Index < Users.Num(); ++Index)
    {
        if (Users[Index].UserKey.Equals(UserKey, ESearchCase::CaseSensitive))
        {
            return Index;
        }
    }
    return INDEX_NONE;
}

TOptional<double> FPostgresReadImage::ChangedSince(const FString& UserKey) const
{
    const int32 Index = IndexOf(UserKey);
    // A user read at 1000.0 is asked for again from 970.0; a row fetched twice just replaces
    // itself in Take.
    return Index != INDEX_NONE ? TOptional<double>(Users[Index].ReadAt - ChangeMarginSeconds) : TOptional<double>();
}

void FPostgresReadImage::Take(const FString& UserKey, const TArray<FPlayTimeLedgerDay>& Rows, bool bFull,
                              double ServerSeconds)
{
    int32 Found = IndexOf(UserKey);
    if (Found == INDEX_NONE)
    {
        Found = Users.Emplace();
        Users[Found].UserKey = UserKey;
    }
    FUser* const User = &Users[Found];
    User->ReadAt = ServerSeconds;
    if (bFull)
    {
        // Stored as given: Rows must already be newest first and within the limit.
        User->Days = Rows;
        return;
    }
    for (const FPlayTimeLedgerDay& Row : Rows)
    {
        int32 Index = 0;
        // Stops at the first day not newer than Row, which is either the same day, to replace, or
        // the place to insert.
        while (Index < User->Days.Num() && Row.Day < User->Days[Index].Day)
        {
            ++Index;
        }
        if (Index < User->Days.Num() && User->Days[Index].Day == Row.Day)
        {
            User->Days[Index] = Row;
        }
        else
        {
            User->Days.Insert(Row, Index);
        }
    }
    while (User->Days.Num() > FLedgerUserSnapshot::NumRecentDays)
    {
        User->Days.Pop();
    }
}

void FPostgresReadImage::Fill(const FString& UserKey, FLedgerUserSnapshot& Snapshot) const
{
    const int32 Found = IndexOf(UserKey);
    if (Found == INDEX_NONE)
    {
        return;
    }
    const FUser* const User = &Users[Found];
    Snapshot.Recent = User->Days;
    for (const FPlayTimeLedgerDay& Day : User->Days)
    {
        // Without a match, Requested keeps what the caller put there.
        Snapshot.Requested = Day.Day == Snapshot.Requested.Day ? Day : Snapshot.Requested;
    }
    if (!User->Days.IsEmpty())
    {
        Snapshot.Latest = User->Days[0];
    }
}
