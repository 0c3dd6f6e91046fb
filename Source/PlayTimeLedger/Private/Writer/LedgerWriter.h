// FLedgerWriter: the thread that owns the ledger's store. The records count into slots the thread
// shares (FLedgerSlot); a flush asks the thread to take what gathered there, rare changes (bonus,
// settings, a record's last seconds) are queued. The thread writes all that (behind a batch whose
// earlier write failed, which goes again unchanged first), then answers the reads, so a read sees
// everything handed over before it. A flush waits at most WakeIntervalSeconds for the thread; reads and Stop wake it at
// once. While the store cannot be opened or written, the batches stay merged per user and day in memory and are written
// at a later flush; reads are then answered from what this process knows.
//
//   FLedgerWriter Writer(Store);                        // starts the thread
//   const TSharedRef<FLedgerSlot> Slot = Writer.AddSlot(Key, Day);
//   Slot->Add(2.0);                                     // each check pass, no lock
//   Writer.RequestFlush();                              // one atomic store
//   Writer.Stop();                                      // writes what is left and joins
//
// Everything but the slots' Add comes from one thread (the game thread). Nothing waits on disk while
// holding the lock: the thread takes the queue and the slots under the lock and writes outside it.
#pragma once

#include "Store/LedgerBatch.h"
#include "Store/LedgerStore.h"
#include "Store/MemoryLedgerStore.h"
#include "Templates/SharedPointer.h"
#include "Writer/LedgerHistoryRead.h"
#include "Writer/LedgerSlot.h"
#include "Writer/LedgerUserRead.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class FLedgerWriter
{
public:
    static constexpr double WakeIntervalSeconds = 0.1;

    explicit FLedgerWriter(const TSharedRef<ILedgerStore>& InStore);
    // Stops the thread if Stop did not.
    ~FLedgerWriter();
    FLedgerWriter(const FLedgerWriter&) = delete;
    FLedgerWriter& operator=(const FLedgerWriter&) = delete;

    // A slot for a record's seconds, taken at every flush until it is released.
    TSharedRef<FLedgerSlot> AddSlot(const FString& UserKey, const FCalendarDay& Day);
    // Queues the slot's seconds for its old day, then counts it into Day.
    void MoveSlotToDay(FLedgerSlot& Slot, const FCalendarDay& Day);
    // Queues the slot's last seconds; the writer takes it no more.
    void ReleaseSlot(FLedgerSlot& Slot);
    // The next time the thread looks (within WakeIntervalSeconds), it takes and writes every slot's
    // seconds. One atomic store: no lock, no system call, nothing allocated.
    void RequestFlush() { bFlushRequested.store(true, std::memory_order_relaxed); }
    void Submit(const FLedgerIncrement& Increment);
    void Submit(const FLedgerSettingsChange& Change);
    void RequestUser(const TSharedRef<FLedgerUserRead>& Read);
    void RequestHistory(const TSharedRef<FLedgerHistoryRead>& Read);
    // Waits until the request is answered or TimeoutSeconds of real time passed; answers whether it was.
    template <typename ReadType> bool WaitFor(const ReadType& Read, double TimeoutSeconds);

    // Writes everything queued (one last try when the store is failing), closes the store and joins.
    // A second call does nothing.
    void Stop();

private:
    void Run();
    // Under the lock: moves what the slots gathered into Batch.
    void TakeSlots(FLedgerBatch& Batch);
    // Writer thread only, from here on.
    bool EnsureOpen();
    void WriteUnwritten();
    void Answer(FLedgerUserRead& Read);
    void Answer(FLedgerHistoryRead& Read);
    // Adds what Batch holds for the user to what the store answered.
    static void AddUnwritten(const FLedgerBatch& Batch, const FString& UserKey, FLedgerUserSnapshot& Snapshot);
    static void AddUnwritten(const FLedgerBatch& Batch, const FString& UserKey, int32 NumDays,
                             TArray<FPlayTimeLedgerDay>& Days);
    void WarnFailing(const TCHAR* What, const FString& Error);
    void ReportLost();

    std::mutex Mutex;
    std::condition_variable WakeWriter;
    std::condition_variable Answered;
    // Guarded by Mutex.
    FLedgerBatch Inbox;
    TArray<TSharedRef<FLedgerSlot>> Slots;
    TArray<TSharedRef<FLedgerUserRead>> UserReads;
    TArray<TSharedRef<FLedgerHistoryRead>> HistoryReads;
    bool bStopping = false;
    std::atomic<bool> bFlushRequested{false};

    // The writer thread's own.
    TSharedRef<ILedgerStore> Store;
    FLedgerBatch Working;
    // The batch being written. After a failed Apply it goes again unchanged, so a store can tell a
    // retry whose first answer was lost (the PostgreSQL store's flush sequence); what arrives
    // meanwhile waits, merged, in Waiting. Reads add both.
    FLedgerBatch Unwritten;
    FLedgerBatch Waiting;
    FMemoryLedgerStore Known;
    bool bFailing = false;

    std::thread Thread;
};

template <typename ReadType> bool FLedgerWriter::WaitFor(const ReadType& Read, double TimeoutSeconds)
{
    std::unique_lock<std::mutex> Lock(Mutex);
    return Answered.wait_for(Lock, std::chrono::duration<double>(TimeoutSeconds),
                             [&Read] { return Read.IsAnswered(); });
}
