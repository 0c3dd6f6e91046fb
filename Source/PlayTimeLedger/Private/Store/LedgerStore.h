// ILedgerStore: where the ledger keeps users' days and settings. Only the ledger's writer thread calls
// a store, one call at a time, so an implementation needs no locking of its own and may block (disk,
// network). Every call reports failure with a message for the log instead of throwing; the writer
// keeps what did not get written and tries again at the next flush.
//
//   FString Error;
//   if (!Store->Open(Error)) { ...warn, answer from the outbox's cache, Open again later... }
//   Store->Flush(Batch, Reads, Snapshots, Error);   // increments add up, settings replace, users read back
//
// A store keys everything by the user key text ("Local:Ann"), which comes from outside and must only
// ever reach the store as a bound value.
#pragma once

#include "Containers/Array.h"
#include "PlayTimeLedgerDay.h"
#include "Store/LedgerBatch.h"
#include "Store/LedgerRead.h"
#include "Strings/String.h"
#include "Time/CalendarDay.h"

#include <atomic>

class ILedgerDevice;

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

    // Writes Batch (all of it or nothing) and reads every user of Reads as the account stands after
    // it, across every process, in one transaction: OutSnapshots holds one snapshot per read, in order.
    // An empty batch only reads. After a failure the writer hands the same batch again, unchanged,
    // until a Flush succeeds, so a store may recognise a retry of a write whose answer was lost.
    virtual bool Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
                       TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError) = 0;
    // Up to NumDays stored days of the user, newest first, and each title's share of those days (newest
    // day first, titles by name).
    virtual bool ReadHistory(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                             TArray<FPlayTimeLedgerTitleDay>& OutTitles, FString& OutError) = 0;

    // For log lines: "SQLite file Saved/PlayTimeLedger.db". Never holds a password.
    virtual FString Describe() const = 0;

    // A flag another thread may set: a call waiting on the disk or the network then gives up soon
    // (the batch stays unwritten). Set once, before the first call; the flag outlives the store's use.
    virtual void SetAbortFlag(const std::atomic<bool>* /*Flag*/) {}

    // A store that speaks for a paired device (the family server) answers its device side; the others
    // have none. Writer thread only, but for the mailbox, which the device may hand out at once.
    virtual ILedgerDevice* GetDevice() { return nullptr; }

    // The game's title, whose share of the requested day a store answers in
    // FLedgerUserSnapshot::TitlePlayedSeconds (each increment names the title it adds to). Set once,
    // before the first call; empty: none answered.
    virtual void SetTitle(const FString& /*Title*/) {}

    // A flush that reads nothing.
    bool Apply(const FLedgerBatch& Batch, FString& OutError)
    {
        TArray<FLedgerUserSnapshot> None;
        return Flush(Batch, TArray<FLedgerReadRequest>(), None, OutError);
    }
    // A flush that writes nothing and reads one user.
    bool ReadUser(const FString& UserKey, const FCalendarDay& Day, FLedgerUserSnapshot& OutSnapshot, FString& OutError)
    {
        TArray<FLedgerReadRequest> Reads;
        Reads.Add(FLedgerReadRequest{&UserKey, Day});
        TArray<FLedgerUserSnapshot> Snapshots;
        OutSnapshot = FLedgerUserSnapshot();
        OutSnapshot.Requested.Day = Day;
        if (!Flush(FLedgerBatch(), Reads, Snapshots, OutError))
        {
            return false;
        }
        OutSnapshot = Snapshots[0];
        return true;
    }
};
