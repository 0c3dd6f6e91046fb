// ILedgerStore: where the ledger keeps users' days and settings. Only the ledger's writer thread calls
// a store, one call at a time, so an implementation needs no locking of its own and may block (disk,
// network). Every call reports failure with a message for the log instead of throwing; the writer
// keeps what did not get written and tries again at the next flush.
//
//   FString Error;
//   if (!Store->Open(Error)) { ...warn, go on in memory, Open again later... }
//   Store->Apply(Batch, Error);                     // increments add up, settings replace
//
// A store keys everything by the user key text ("Local:Ann"), which comes from outside and must only
// ever reach the store as a bound value.
#pragma once

#include "Containers/Array.h"
#include "PlayTimeLedgerDay.h"
#include "Store/LedgerBatch.h"
#include "Store/LedgerUserSnapshot.h"
#include "Strings/String.h"
#include "Time/CalendarDay.h"

class ILedgerStore
{
public:
    virtual ~ILedgerStore() = default;

    // Opens (creating what is missing) or reopens after a failure. True when the store is usable. A
    // store that finds its data unreadable may set it aside and start afresh; it says so in the log.
    virtual bool Open(FString& OutError) = 0;
    virtual bool IsOpen() const = 0;
    // Releases the connection; Open may follow.
    virtual void Close() = 0;

    virtual bool ReadUser(const FString& UserKey, const FCalendarDay& Day, FLedgerUserSnapshot& OutSnapshot,
                          FString& OutError) = 0;
    // All of the batch or nothing. After a failure the writer hands the same batch again, unchanged,
    // until an Apply succeeds, so a store may recognise a retry of a write whose answer was lost.
    virtual bool Apply(const FLedgerBatch& Batch, FString& OutError) = 0;
    // Up to NumDays stored days of the user, newest first.
    virtual bool ReadHistory(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                             FString& OutError) = 0;

    // For log lines: "SQLite file Saved/PlayTimeLedger.db". Never holds a password.
    virtual FString Describe() const = 0;
};
