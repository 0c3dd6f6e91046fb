// FPostgresReadImage: what the PostgreSQL store last read of each user's latest days, and when (by
// the server's clock). A flush then asks the server only for the days changed since, so the read-back
// of a user with a month of history is a row or two, not a month; the snapshot comes from the image.
//
//   const TOptional<double> Since = Image.ChangedSince(Key);   // unset: read the user's latest days whole
//   Image.Take(Key, ChangedRows, !Since, ServerSeconds);
//   Image.Fill(Key, Snapshot);
//
// A change committed by a transaction that began before the last read counts as changed up to
// ChangeMarginSeconds before it, longer than any statement may run, so none is missed. Writer thread only.
#pragma once

#include "Containers/Array.h"
#include "Containers/Optional.h"
#include "PlayTimeLedgerDay.h"
#include "Store/LedgerRead.h"
#include "Strings/String.h"

class FPostgresReadImage
{
public:
    // Longer than the server lets a statement run (statement_timeout) and then some.
    static constexpr double ChangeMarginSeconds = 30.0;

    // When the user was last read, less the margin; unset when never.
    TOptional<double> ChangedSince(const FString& UserKey) const;
    // The rows of one user read at ServerSeconds: every latest day when bFull, else the changed ones.
    void Take(const FString& UserKey, const TArray<FPlayTimeLedgerDay>& Rows, bool bFull, double ServerSeconds);
    // Snapshot's days (Requested for its day, Recent, Latest) as the image holds them.
    void Fill(const FString& UserKey, FLedgerUserSnapshot& Snapshot) const;

private:
    struct FUser
    {
        FString UserKey;
        double ReadAt = 0.0;
        // Newest first, at most FLedgerUserSnapshot::NumRecentDays.
        TArray<FPlayTimeLedgerDay> Days;
    };

    int32 IndexOf(const FString& UserKey) const;

    TArray<FUser> Users;
};
