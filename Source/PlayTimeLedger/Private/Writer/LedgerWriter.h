// FLedgerWriter: the thread that owns the ledger's store. The game thread hands it batches and read
// requests; the thread writes the batches (merged with whatever an earlier failed write left), then
// answers the reads, so a read sees every batch handed over before it. A batch waits at most
// WakeIntervalSeconds for the thread; reads and Stop wake it at once. While the store cannot be
// opened or written, the batches stay merged per user and day in memory and are written at a later
// flush; reads are then answered from what this process knows.
//
//   FLedgerWriter Writer(Store);            // starts the thread
//   Writer.Submit(Batch);                   // one short lock; Batch comes back empty, storage kept
//   Writer.Stop();                          // writes what is queued and joins
//
// Submit, the requests and Stop come from one thread (the game thread). Nothing waits on disk while
// holding the lock: the thread takes the queue under the lock and works on it outside.
#pragma once

#include "Store/LedgerBatch.h"
#include "Store/LedgerStore.h"
#include "Store/MemoryLedgerStore.h"
#include "Templates/SharedPointer.h"
#include "Writer/LedgerHistoryRead.h"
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

    // Moves the batch's entries into the queue: one uncontended lock, no allocation once the storage has
    // grown, no system call. Empty batches are not queued.
    void Submit(FLedgerBatch& Batch);
    // Whether the thread has taken everything submitted so far (one atomic load, no lock).
    bool HasTakenBatch() const { return bInboxEmpty.load(std::memory_order_acquire); }
    void RequestUser(const TSharedRef<FLedgerUserRead>& Read);
    void RequestHistory(const TSharedRef<FLedgerHistoryRead>& Read);
    // Waits until the request is answered or TimeoutSeconds of real time passed; answers whether it was.
    template <typename ReadType> bool WaitFor(const ReadType& Read, double TimeoutSeconds);

    // Writes everything queued (one last try when the store is failing), closes the store and joins.
    // A second call does nothing.
    void Stop();

private:
    void Run();
    // Writer thread only, from here on.
    bool EnsureOpen();
    void WriteUnwritten();
    void Answer(FLedgerUserRead& Read);
    void Answer(FLedgerHistoryRead& Read);
    // Adds what is not yet written for the user to what the store answered.
    void AddUnwritten(const FString& UserKey, FLedgerUserSnapshot& Snapshot) const;
    void AddUnwritten(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& Days) const;
    void WarnFailing(const TCHAR* What, const FString& Error);
    void ReportLost() const;

    std::mutex Mutex;
    std::condition_variable WakeWriter;
    std::condition_variable Answered;
    // Guarded by Mutex.
    FLedgerBatch Inbox;
    TArray<TSharedRef<FLedgerUserRead>> UserReads;
    TArray<TSharedRef<FLedgerHistoryRead>> HistoryReads;
    bool bStopping = false;
    // Inbox.IsEmpty(), readable without the lock.
    std::atomic<bool> bInboxEmpty{true};

    // The writer thread's own.
    TSharedRef<ILedgerStore> Store;
    FLedgerBatch Working;
    FLedgerBatch Unwritten;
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
