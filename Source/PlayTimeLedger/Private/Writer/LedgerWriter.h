// FLedgerWriter: the thread that owns the ledger's store and its outbox. The records count into slots
// the thread shares (FLedgerSlot); a flush asks the thread to take what gathered there and what was
// queued (settings, a record's last seconds), write it, and read every slot's user back in the same
// transaction, so each record follows the account's totals across every process within one flush.
// A flush waits at most WakeIntervalSeconds for the thread; a read and Stop wake it at once.
//
// Nothing counted is lost: a batch the store did not take goes again unchanged (same id) at every
// flush, and waits in the outbox file meanwhile, for a later run too. While the store cannot answer,
// the answers come from what the outbox caches of each user plus what waits in it.
//
//   FLedgerWriter Writer(Store, OutboxPath, Title);     // starts the thread
//   const TSharedRef<FLedgerSlot> Slot = Writer.AddSlot(Key, Day);
//   Slot->Add(2.0);                                     // each check pass, no lock
//   Writer.RequestFlush();                              // one atomic store
//   Writer.Stop(3.0);                                   // writes what is left, at most 3 s, and joins
//
// Everything but the slots' Add comes from one thread (the game thread). Nothing waits on disk while
// holding the lock: the thread takes the queue and the slots under the lock and writes outside it.
#pragma once

#include "HAL/ConditionVariable.h"
#include "HAL/Mutex.h"
#include "Store/LedgerBatch.h"
#include "Store/LedgerOutbox.h"
#include "Store/LedgerStore.h"
#include "Store/MemoryLedgerStore.h"
#include "Templates/SharedPointer.h"
#include "Writer/LedgerHandOver.h"

#include <atomic>
#include <functional>
#include <thread>

class FLedgerWriter
{
public:
    static constexpr double WakeIntervalSeconds = 0.1;

    // Title: the game's (TitleId), whose share of each user's day the slots count and the answers carry.
    FLedgerWriter(const TSharedRef<ILedgerStore>& InStore, const FString& OutboxPath, const FString& InTitle);
    // Stops the thread if Stop did not, waiting as long as it takes.
    ~FLedgerWriter();
    FLedgerWriter(const FLedgerWriter&) = delete;
    FLedgerWriter& operator=(const FLedgerWriter&) = delete;

    // A slot for a record's count, taken and answered at every flush until it is released. The first
    // answer comes at once: the thread wakes and reads back the new slots alone, so registering many
    // users one after another costs each the same.
    TSharedRef<FLedgerSlot> AddSlot(const FString& UserKey, const FCalendarDay& Day) EXCLUDES(Mutex);
    // Waits until a flush answered the slot or TimeoutSeconds of real time passed; answers whether one
    // did. Past the timeout the slot may still hold an answer from the outbox's cache.
    bool WaitForAnswer(const FLedgerSlot& Slot, double TimeoutSeconds) EXCLUDES(Mutex);
    // Queues the slot's count for its old day, then counts it into Day.
    void MoveSlotToDay(FLedgerSlot& Slot, const FCalendarDay& Day) EXCLUDES(Mutex);
    // Queues the slot's last count; the writer takes it no more.
    void ReleaseSlot(FLedgerSlot& Slot) EXCLUDES(Mutex);
    // The next time the thread looks (within WakeIntervalSeconds), it takes, writes and reads back
    // every slot. One atomic store: no lock, no system call, nothing allocated.
    void RequestFlush() { bFlushRequested.store(true, std::memory_order_relaxed); }
    // The same, waking the thread at once.
    void FlushNow();
    // The record's settings as they are now, to be kept; Version grows with each change of the record.
    void SubmitSettings(FLedgerSlot& Slot, const FPlayTimeLedgerUserSettings& Settings, int64 Version) EXCLUDES(Mutex);
    void RequestHistory(const TSharedRef<FLedgerHistoryRead>& Read) EXCLUDES(Mutex);
    // Waits until the request is answered or TimeoutSeconds of real time passed; answers whether it was.
    bool WaitFor(const FLedgerHistoryRead& Read, double TimeoutSeconds) EXCLUDES(Mutex);

    // Runs Job on the writer thread with the store before the next flush (within WakeIntervalSeconds):
    // a call that may wait on the network (pairing, asking for time) without the game thread waiting.
    // Jobs run in the order given; one still queued when the writer stops is dropped.
    using FStoreJob = std::function<void(ILedgerStore& Store)>;
    void RunOnWriterThread(FStoreJob&& Job) EXCLUDES(Mutex);

    // The calendar time to go by, which a store whose clock decides sets at each flush.
    const TSharedRef<FLedgerClock>& GetClock() const { return Clock; }

    // Writes everything queued, waiting at most WaitSeconds for the store; what it did not take goes
    // to the outbox, and the log says so. Closes the store and joins. A second call does nothing.
    void Stop(double WaitSeconds) EXCLUDES(Mutex);

private:
    struct FTaken
    {
        TSharedRef<FLedgerSlot> Slot;
        FCalendarDay Day;
        double IncludedSeconds;
        int64 IncludedBonus;
        int64 SettingsVersion;
    };

    void Run();
    void LoadOutbox();
    // The analysis cannot follow a slot's reference to this writer's lock; this checks that it is the one
    // held.
    void AssumeSlotLocked(const FLedgerSlot& Slot) const REQUIRES(Mutex) ASSERT_CAPABILITY(Slot.WriterMutex);
    // Moves what the slots gathered into Batch and notes what each answer will include. Released slots
    // are left out.
    void TakeSlots(const TArray<TSharedRef<FLedgerSlot>>& From, FLedgerBatch& Batch, TArray<FTaken>& OutTaken) const
        REQUIRES(Mutex);
    // Queues what the slot counted for its day.
    void QueueLastCount(FLedgerSlot& Slot) REQUIRES(Mutex, Slot.WriterMutex);
    // Writer thread only, from here on.
    bool EnsureOpen();
    // Writes what is unwritten and reads back the taken slots' users; answers them.
    void FlushAndAnswer(const TArray<FTaken>& Taken);
    // A store whose clock decides sets the time the records go by; the offset stays while it is away.
    void FollowStoreClock(const TArray<FLedgerUserSnapshot>& Snapshots);
    void AnswerNewSlotsFromCache(const TArray<FTaken>& Taken, const TArray<FLedgerReadRequest>& Reads);
    // bSettles: the flush's own answer, not the cache's ahead of it.
    void Publish(const FTaken& Taken, FLedgerUserSnapshot&& Snapshot, bool bSettles);
    // True when the store answered the reads. What it took goes into Cached.
    bool WriteTried(const TArray<FLedgerReadRequest>& Reads, TArray<FLedgerUserSnapshot>& OutSnapshots);
    // Keeps Cached's rows in the outbox file for the users they changed for: read (against Before,
    // what Cached held of them before this flush) or written.
    void CacheUsers(const TArray<FLedgerReadRequest>& Reads, const TArray<FLedgerUserSnapshot>& Before,
                    const FLedgerBatch& Written);
    // After a failed flush: one Warning, then the reads alone when the store is still there.
    bool ReadAfterFailing(const TCHAR* What, const FString& Error, const TArray<FLedgerReadRequest>& Reads,
                          TArray<FLedgerUserSnapshot>& OutSnapshots);
    void Answer(FLedgerHistoryRead& Read);
    void KeepInOutbox();
    // Adds everything not yet in the store for the user to what it answered: the batch tried, what
    // waits behind it and what was handed over since this flush began.
    void AddUnsent(const FString& UserKey, FLedgerUserSnapshot& Snapshot) EXCLUDES(Mutex);
    // Adds what Batch holds for the user to what the store answered.
    void AddUnwritten(const FLedgerBatch& Batch, const FString& UserKey, FLedgerUserSnapshot& Snapshot) const;
    static void AddUnwritten(const FLedgerBatch& Batch, const FString& UserKey, int32 NumDays,
                             TArray<FPlayTimeLedgerDay>& Days);
    // The same for the titles' shares of Days.
    static void AddUnwritten(const FLedgerBatch& Batch, const FString& UserKey, const TArray<FPlayTimeLedgerDay>& Days,
                             TArray<FPlayTimeLedgerTitleDay>& Titles);
    void WarnFailing(const TCHAR* What, const FString& Error);
    void ReportLeftOver();

    // Every increment of this process points at it; it never changes.
    const FString Title;

    FMutex Mutex;
    FConditionVariable WakeWriter;
    FConditionVariable Answered;
    FLedgerBatch Inbox GUARDED_BY(Mutex);
    TArray<TSharedRef<FLedgerSlot>> Slots GUARDED_BY(Mutex);
    // Added since the thread last took slots: the first answer they wait for.
    TArray<TSharedRef<FLedgerSlot>> NewSlots GUARDED_BY(Mutex);
    TArray<TSharedRef<FLedgerHistoryRead>> HistoryReads GUARDED_BY(Mutex);
    TArray<FStoreJob> Jobs GUARDED_BY(Mutex);
    bool bStopping GUARDED_BY(Mutex) = false;
    bool bStopped GUARDED_BY(Mutex) = false;
    std::atomic<bool> bFlushRequested{true};
    // Set when Stop has waited long enough: a store call in progress gives up.
    std::atomic<bool> bAbort{false};

    const TSharedRef<FLedgerClock> Clock = MakeShared<FLedgerClock>();

    // The writer thread's own.
    TSharedRef<ILedgerStore> Store;
    FLedgerOutbox Outbox;
    FLedgerBatch Working;
    // The batch being written, with its id. After a failed flush it goes again unchanged, so a store
    // can tell a retry whose first answer was lost; what arrives meanwhile waits, merged, in Waiting.
    FLedgerBatch Tried;
    FLedgerBatch Waiting;
    // What the store holds, as far as this process knows: the outbox's cache, the store's last
    // answers and every write it took since. Answers without the store add what waits to it.
    FMemoryLedgerStore Cached;
    // Keys of what an earlier run left in the outbox.
    TArray<TSharedRef<const FString>> OutboxKeys;
    FUtf8String SessionId;
    int64 NextSequence = 1;
    // What the store took in this flush, for Cached.
    FLedgerBatch Written;
    bool bFailing = false;
    bool bOutboxDirty = false;
    bool bOutboxFailing = false;
    // The outbox's file holds no batch (as last kept, or as loaded): keeping none again writes nothing.
    bool bOutboxHoldsNone = false;

    std::thread Thread;
};
