/*
 * Owns the thread that carries play time from the slots to the store, and keeps in an outbox what
 * the store does not take. Callers leave work under Mutex; Run takes it out and talks to the store
 * without the lock, so a slow store does not block them. An increment moves from Working to
 * Waiting, goes out as part of Tried under a batch id, and ends in Written once the store has it.
 * Answers add what is still unsent to the numbers of the store or of the cache. Stop asks for one
 * last round and joins the thread.
 */
#include "Writer/LedgerWriter.h"

#include "Containers/HashMap.h"
#include "PlayTimeLedgerLog.h"

#include <utility>

FLedgerWriter::FLedgerWriter(const TSharedRef<ILedgerStore>& InStore, const FString& OutboxPath, const FString& InTitle)
    : Title(InTitle), Store(InStore), Outbox(OutboxPath), SessionId(FLedgerBatchId::MakeSessionId())
{
    Store->SetAbortFlag(&bAbort);
    Store->SetTitle(Title);
    Cached.SetTitle(Title);
    // Started last: Run uses the store and the outbox at once, so both must be set up before the
    // thread exists.
    Thread = std::thread([this] { Run(); });
}

FLedgerWriter::~FLedgerWriter()
{
    // Some 30 years, in effect no limit, so the last write gets the time it needs. After an
    // earlier Stop this returns at once.
    Stop(1e9);
}

// The slot keeps the address of UserKey, so the string must live as long as the writer; a
// temporary would leave the slot a dangling pointer.
TSharedRef<FLedgerSlot> FLedgerWriter::AddSlot(const FString& UserKey, const FCalendarDay& Day)
{
    const TSharedRef<FLedgerSlot> Slot = MakeShared<FLedgerSlot>(UserKey, Day, Mutex);
    {
        const FScopedLock Lock(Mutex);
        AssumeSlotLocked(*Slot);
        Slot->Index = Slots.Add(Slot);
        // In both lists: NewSlots brings the record its first answer without a flush of every
        // other slot, Slots keeps it for the later flushes.
        NewSlots.Add(Slot);
    }
    WakeWriter.NotifyOne();
    return Slot;
}

bool FLedgerWriter::WaitForAnswer(const FLedgerSlot& Slot, double TimeoutSeconds)
{
    const FScopedLock Lock(Mutex);
    // An early answer from the cache does not end this wait, only one that settles the slot.
    return Answered.WaitFor(Mutex, TimeoutSeconds, [&Slot] { return Slot.IsSettled(); });
}

// A slot guards its fields through its own reference to the lock, which static lock analysis
// cannot match with Mutex; the check makes sure that both are one object.
void FLedgerWriter::AssumeSlotLocked(const FLedgerSlot& Slot) const
{
    check(&Slot.WriterMutex == &Mutex);
}

// Call it with Mutex held and before the slot's day changes, since the count is booked to
// Slot.Day. Taking the count zeroes it, so no second is queued twice.
void FLedgerWriter::QueueLastCount(FLedgerSlot& Slot)
{
    FLedgerIncrement Last{Slot.UserKey, &Title, FPlayTimeLedgerDay{Slot.Day, Slot.TakeSeconds(), 0}};
    Last.Amount.BonusMinutes = static_cast<int32>(Slot.TakeBonus());
    // An empty count is dropped, so an idle record adds nothing to write.
    if (Last.Amount.PlayedSeconds != 0.0 || Last.Amount.BonusMinutes != 0)
    {
        Inbox.Increments.Add(Last);
    }
}

void FLedgerWriter::MoveSlotToDay(FLedgerSlot& Slot, const FCalendarDay& Day)
{
    {
        const FScopedLock Lock(Mutex);
        AssumeSlotLocked(Slot);
        QueueLastCount(Slot);
        Slot.Day = Day;
        // The taken totals are per day. With 3600 s taken yesterday, leaving them would tell the
        // record that 3600 s of the new day are already in its answer.
        Slot.TakenSeconds = 0.0;
        Slot.TakenBonus = 0;
    }
    // The new day's totals (the week's with it) come at once rather than a flush later.
    FlushNow();
}

// The slot may still sit in NewSlots, where INDEX_NONE makes TakeSlots skip it. The caller must
// hold a reference of its own, as Slot is used after the array has dropped it.
void FLedgerWriter::ReleaseSlot(FLedgerSlot& Slot)
{
    const FScopedLock Lock(Mutex);
    AssumeSlotLocked(Slot);
    QueueLastCount(Slot);
    // The last slot fills the gap: a release costs the same however many slots there are.
    check(Slot.Index != INDEX_NONE && Slots[Slot.Index].Get() == &Slot);
    // Without shrinking, as the service's registry: a shrink moved every slot's reference.
    Slots.RemoveAtSwap(Slot.Index, false);
    // Releasing index 1 of 4 moves the slot at index 3 to 1, so its Index must follow. When the
    // last one is released, Index equals Num() and nothing has moved.
    if (Slot.Index < Slots.Num())
    {
        FLedgerSlot& Moved = *Slots[Slot.Index];
        AssumeSlotLocked(Moved);
        Moved.Index = Slot.Index;
    }
    Slot.Index = INDEX_NONE;
}

void FLedgerWriter::FlushNow()
{
    RequestFlush();
    WakeWriter.NotifyOne();
}

void FLedgerWriter::SubmitSettings(FLedgerSlot& Slot, const FPlayTimeLedgerUserSettings& Settings, int64 Version)
{
    const FScopedLock Lock(Mutex);
    AssumeSlotLocked(Slot);
    // Change and version are stored under one lock, and Run takes both under one lock too, so an
    // answer does not claim a version whose change it lacks. There is no wake here: the writer
    // finds the change when its timed wait ends, if nothing wakes it sooner.
    Inbox.SetSettings(FLedgerSettingsChange{Slot.UserKey, Settings});
    Slot.SubmittedSettingsVersion = Version;
}

void FLedgerWriter::RequestHistory(const TSharedRef<FLedgerHistoryRead>& Read)
{
    {
        const FScopedLock Lock(Mutex);
        HistoryReads.Add(Read);
    }
    WakeWriter.NotifyOne();
}

// Jobs run in the order they were queued, each with the store as its argument. Those still queued
// when the writer stops are dropped without a run.
void FLedgerWriter::RunOnWriterThread(FStoreJob&& Job)
{
    {
        const FScopedLock Lock(Mutex);
        Jobs.Add(std::move(Job));
    }
    WakeWriter.NotifyOne();
}

// After a timeout the read stays queued and is still answered, so the caller may test it again
// later.
bool FLedgerWriter::WaitFor(const FLedgerHistoryRead& Read, double TimeoutSeconds)
{
    const FScopedLock Lock(Mutex);
    return Answered.WaitFor(Mutex, TimeoutSeconds, [&Read] { return Read.IsAnswered(); });
}

void FLedgerWriter::Stop(double WaitSeconds)
{
    // A second call finds the thread joined and does nothing, which lets the destructor follow an
    // explicit Stop.
    if (!Thread.joinable())
    {
        return;
    }
    {
        const FScopedLock Lock(Mutex);
        bStopping = true;
        WakeWriter.NotifyOne();
        if (!Answered.WaitFor(Mutex, WaitSeconds, [this]() REQUIRES(Mutex) { return bStopped; }))
        {
            // The store holds the last write up (a hung server, a locked file): it gives up, and what it
            // did not take goes to the outbox.
            bAbort.store(true, std::memory_order_relaxed);
        }
    }
    // Outside the lock, because the writer needs Mutex to finish and would deadlock with a caller
    // that held it. The join has no time limit of its own: after bAbort it lasts until the store
    // returns.
    Thread.join();
}

// Needs Mutex held. A live slot gets its entry in OutTaken even when it counted nothing, because
// its record still wants fresh totals; only the batch leaves out zero amounts.
void FLedgerWriter::TakeSlots(const TArray<TSharedRef<FLedgerSlot>>& From, FLedgerBatch& Batch,
                              TArray<FTaken>& OutTaken) const
{
    for (const TSharedRef<FLedgerSlot>& Slot : From)
    {
        AssumeSlotLocked(*Slot);
        if (Slot->Index == INDEX_NONE)
        {
            continue;
        }
        FLedgerIncrement Increment{Slot->UserKey, &Title, FPlayTimeLedgerDay{Slot->Day, Slot->TakeSeconds(), 0}};
        const int64 Bonus = Slot->TakeBonus();
        Increment.Amount.BonusMinutes = static_cast<int32>(Bonus);
        if (Increment.Amount.PlayedSeconds != 0.0 || Bonus != 0)
        {
            Batch.Increments.Add(Increment);
        }
        // Running totals for the slot's day: taking 30 s and later 12 s puts 42 into the second
        // answer, so a record that has counted 45 s by then adds the other 3 itself.
        Slot->TakenSeconds += Increment.Amount.PlayedSeconds;
        Slot->TakenBonus += Bonus;
        OutTaken.Add(FTaken{Slot, Slot->Day, Slot->TakenSeconds, Slot->TakenBonus, Slot->SubmittedSettingsVersion});
    }
}

void FLedgerWriter::Run()
{
    TArray<FTaken> Taken;
    TArray<TSharedRef<FLedgerHistoryRead>> TakenHistoryReads;
    TArray<FStoreJob> TakenJobs;
    // Before the first write, so a batch that an earlier run left in Tried goes out ahead of new
    // ones.
    LoadOutbox();
    // Opened up front, so a fault shows at start-up and the first registration does not wait for it.
    EnsureOpen();
    for (;;)
    {
        bool bStop = false;
        bool bFlush = false;
        {
            const FScopedLock Lock(Mutex);
            // The time limit also lets the writer find work that was left without a notify. If
            // there is still none, it waits again.
            const bool bWork = WakeWriter.WaitFor(Mutex, WakeIntervalSeconds, [this]() REQUIRES(Mutex) {
                return bStopping || bFlushRequested.load(std::memory_order_relaxed) || !Inbox.IsEmpty() ||
                       !HistoryReads.IsEmpty() || !Jobs.IsEmpty() || !NewSlots.IsEmpty();
            });
            if (!bWork)
            {
                continue;
            }
            // Working is empty at this point, so the swap empties Inbox and the lock is held only
            // briefly.
            std::swap(Working, Inbox);
            // A read or the last write also takes the slots, so it sees every second counted so far.
            bFlush = bFlushRequested.exchange(false, std::memory_order_relaxed) || bStopping || !HistoryReads.IsEmpty();
            // Without a flush only the new slots are taken, so a starting record does not cause a
            // read of every user. Slots holds the new ones too, so either way a slot is taken once
            // per round.
            TakeSlots(bFlush ? Slots : NewSlots, Working, Taken);
            NewSlots.Reset();
            std::swap(TakenHistoryReads, HistoryReads);
            std::swap(TakenJobs, Jobs);
            // Read under the same lock as the swaps, so counts and changes queued before the stop
            // are part of the last round.
            bStop = bStopping;
        }
        // Before the flush, so it goes with what a job changed (a new token).
        for (const FStoreJob& Job : TakenJobs)
        {
            if (!bStop)
            {
                Job(*Store);
            }
        }
        TakenJobs.Reset();
        if (!Working.IsEmpty())
        {
            // Into Waiting, not Tried: a batch that already has its id may have reached the store
            // and must be sent again unchanged.
            Waiting.Merge(Working);
            Working.Reset();
            bOutboxDirty = true;
        }
        // Runs with Taken empty too, for instance when only a settings change came in.
        FlushAndAnswer(Taken);
        for (const TSharedRef<FLedgerHistoryRead>& Read : TakenHistoryReads)
        {
            Answer(*Read);
        }
        const bool bAnsweredAny = !Taken.IsEmpty() || !TakenHistoryReads.IsEmpty();
        Taken.Reset();
        TakenHistoryReads.Reset();
        if (bAnsweredAny)
        {
            // Taken and released, so a waiter that just tested its answer is already waiting.
            {
                const FScopedLock Lock(Mutex);
            }
            Answered.NotifyAll();
        }
        if (bStop)
        {
            break;
        }
    }
    // The last flush has tried this already; a keep that failed left bOutboxDirty set and gets one
    // more chance before the report.
    KeepInOutbox();
    ReportLeftOver();
    Store->Close();
    {
        const FScopedLock Lock(Mutex);
        // Set under the lock, so Stop cannot miss it between its test and its wait.
        bStopped = true;
    }
    Answered.NotifyAll();
}

// Restores the unsent batches and the cache of an earlier run. A failure is not fatal: the writer
// goes on with what it has in memory.
void FLedgerWriter::LoadOutbox()
{
    FString Error;
    if (!Outbox.Load(Title, Tried, Waiting, Cached, OutboxKeys, Error))
    {
        bOutboxFailing = true;
        CORE_LOG(LogPlayTimeLedger, Warning,
                 TEXT("PlayTimeLedger: cannot use the outbox %s (%s); what the store cannot take stays in memory"),
                 *Outbox.GetPath(), *Error);
        return;
    }
    // Tells KeepInOutbox that the file is empty, so it need not write an empty state over it.
    bOutboxHoldsNone = Tried.IsEmpty() && Waiting.IsEmpty();
    if (!bOutboxHoldsNone)
    {
        CORE_LOG(LogPlayTimeLedger, Display, TEXT("PlayTimeLedger: %d changes from an earlier run wait in %s"),
                 Tried.Increments.Num() + Tried.Settings.Num() + Waiting.Increments.Num() + Waiting.Settings.Num(),
                 *Outbox.GetPath());
    }
}

bool FLedgerWriter::EnsureOpen()
{
    if (Store->IsOpen())
    {
        return true;
    }
    FString Error;
    if (Store->Open(Error))
    {
        return true;
    }
    WarnFailing(TEXT("open"), Error);
    Store->Close();
    return false;
}

// One round with the store. Taken, Reads and the snapshot arrays share their indices, so entry 3
// of each belongs to the same slot.
void FLedgerWriter::FlushAndAnswer(const TArray<FTaken>& Taken)
{
    TArray<FLedgerReadRequest> Reads;
    Reads.Reserve(Taken.Num());
    for (const FTaken& Slot : Taken)
    {
        Reads.Add(FLedgerReadRequest{Slot.Slot->UserKey, Slot.Day});
    }
    AnswerNewSlotsFromCache(Taken, Reads);
    TArray<FLedgerUserSnapshot> Before;
    FString Ignored;
    // An empty batch makes this a pure read: the cached rows before the round, which CacheUsers
    // compares with those after it.
    Cached.Flush(FLedgerBatch(), Reads, Before, Ignored);
    TArray<FLedgerUserSnapshot> Snapshots;
    Written.Reset();
    const bool bFromStore = WriteTried(Reads, Snapshots);
    // Written can hold a batch even when the store gave no answer, as a first write may succeed
    // and the next fail. It is applied before Remember, whose snapshots already count that batch.
    Cached.Apply(Written, Ignored);
    if (bFromStore)
    {
        for (int32 Index = 0; Index < Reads.Num(); ++Index)
        {
            Cached.Remember(*Reads[Index].UserKey, Snapshots[Index]);
        }
        FollowStoreClock(Snapshots);
    }
    else
    {
        Cached.Flush(FLedgerBatch(), Reads, Snapshots, Ignored);
    }
    for (int32 Index = 0; Index < Reads.Num(); ++Index)
    {
        // Added after the cache was updated, so the cache holds only what the store has. Unsent
        // amounts live in their own batches and would count twice if they were cached as well.
        AddUnsent(*Reads[Index].UserKey, Snapshots[Index]);
    }
    CacheUsers(Reads, Before, Written);
    KeepInOutbox();
    for (int32 Index = 0; Index < Taken.Num(); ++Index)
    {
        // Last, once the outbox has had its turn. The snapshots are moved out here, so nothing may
        // read them afterwards.
        Publish(Taken[Index], std::move(Snapshots[Index]), true);
    }
}

void FLedgerWriter::FollowStoreClock(const TArray<FLedgerUserSnapshot>& Snapshots)
{
    // The first snapshot is enough, since they come from one answer of the store. Without an
    // offset in it, the last known one stays.
    if (!Snapshots.IsEmpty() && Snapshots[0].ClockOffsetSeconds)
    {
        Clock->OffsetSeconds.store(Snapshots[0].ClockOffsetSeconds.GetValue(), std::memory_order_relaxed);
    }
}

void FLedgerWriter::AnswerNewSlotsFromCache(const TArray<FTaken>& Taken, const TArray<FLedgerReadRequest>& Reads)
{
    // A store that answers late must not leave a new record at zero meanwhile.
    for (int32 Index = 0; Index < Taken.Num(); ++Index)
    {
        if (Taken[Index].Slot->bAnswered)
        {
            continue;
        }
        TArray<FLedgerReadRequest> One;
        One.Add(Reads[Index]);
        TArray<FLedgerUserSnapshot> Snapshots;
        FString Ignored;
        Cached.Flush(FLedgerBatch(), One, Snapshots, Ignored);
        AddUnsent(*Reads[Index].UserKey, Snapshots[0]);
        // False leaves the slot unsettled, so WaitForAnswer goes on waiting for the round with the
        // store.
        Publish(Taken[Index], std::move(Snapshots[0]), false);
    }
}

// Goes from the oldest batch to the newest, because a later settings change replaces an earlier
// one. Takes Mutex itself, so call it without the lock.
void FLedgerWriter::AddUnsent(const FString& UserKey, FLedgerUserSnapshot& Snapshot)
{
    AddUnwritten(Tried, UserKey, Snapshot);
    AddUnwritten(Waiting, UserKey, Snapshot);
    // What a record handed over while the store was busy (a day's last seconds) counts already.
    const FScopedLock Lock(Mutex);
    AddUnwritten(Inbox, UserKey, Snapshot);
}

// Totals and included counts travel in one object, so a record cannot pair new totals with an old
// count.
void FLedgerWriter::Publish(const FTaken& Taken, FLedgerUserSnapshot&& Snapshot, bool bSettles)
{
    std::unique_ptr<FLedgerAnswer> Answer = std::make_unique<FLedgerAnswer>();
    Answer->Snapshot = std::move(Snapshot);
    Answer->Day = Taken.Day;
    Answer->IncludedSeconds = Taken.IncludedSeconds;
    Answer->IncludedBonus = Taken.IncludedBonus;
    Answer->SettingsVersion = Taken.SettingsVersion;
    Taken.Slot->bAnswered = true;
    Taken.Slot->Publish(std::move(Answer), bSettles);
}

// Returns whether OutSnapshots holds the store's answer, not whether the write succeeded; what the
// store took is in Written.
bool FLedgerWriter::WriteTried(const TArray<FLedgerReadRequest>& Reads, TArray<FLedgerUserSnapshot>& OutSnapshots)
{
    if (!EnsureOpen())
    {
        return false;
    }
    FString Error;
    // A batch whose answer was lost goes first, alone and unchanged; then what waited behind it.
    if (!Tried.IsEmpty() && Tried.Id && !Waiting.IsEmpty())
    {
        // Say batch 7 got no answer and 30 s have gathered since: 7 is applied again under its old
        // id, then the 30 s go out as batch 8. Merged, they would change a batch the store may
        // already hold.
        if (!Store->Apply(Tried, Error))
        {
            return ReadAfterFailing(TEXT("write to"), Error, Reads, OutSnapshots);
        }
        Written.Merge(Tried);
        Tried.Reset();
        bOutboxDirty = true;
    }
    if (Tried.IsEmpty() && !Waiting.IsEmpty())
    {
        std::swap(Tried, Waiting);
        // The id is given once, when the batch is formed, and stays through retries, so a repeated
        // batch can be told from a new one.
        Tried.Id = FLedgerBatchId{SessionId, NextSequence++};
    }
    // Writes and reads in one call; with Tried empty it only reads.
    if (Store->Flush(Tried, Reads, OutSnapshots, Error))
    {
        if (!Tried.IsEmpty())
        {
            Written.Merge(Tried);
            Tried.Reset();
            bOutboxDirty = true;
        }
        // Cleared only here, so an outage gives one warning at its start and one message at its
        // end.
        if (bFailing)
        {
            bFailing = false;
            CORE_LOG(LogPlayTimeLedger, Display, TEXT("PlayTimeLedger: writing to %s again"), *Store->Describe());
        }
        return true;
    }
    return ReadAfterFailing(Tried.IsEmpty() ? TEXT("read from") : TEXT("write to"), Error, Reads, OutSnapshots);
}

bool FLedgerWriter::ReadAfterFailing(const TCHAR* What, const FString& Error, const TArray<FLedgerReadRequest>& Reads,
                                     TArray<FLedgerUserSnapshot>& OutSnapshots)
{
    WarnFailing(What, Error);
    // A store that reads but cannot write (read-only, full) still answers with the other processes'
    // minutes; what waits here is added to them.
    FString ReadError;
    // Worth a second call only if the failed one carried a batch, as an empty one was a pure read
    // already. After an abort the store is not asked again, which would hold up Stop. On success
    // Tried keeps its batch for the next flush.
    if (!Tried.IsEmpty() && !bAbort.load(std::memory_order_relaxed) &&
        Store->Flush(FLedgerBatch(), Reads, OutSnapshots, ReadError))
    {
        return true;
    }
    // Opened afresh at the next flush: that is where an unreadable file is set aside.
    Store->Close();
    return false;
}

void FLedgerWriter::CacheUsers(const TArray<FLedgerReadRequest>& Reads, const TArray<FLedgerUserSnapshot>& Before,
                               const FLedgerBatch& InWritten)
{
    // Only users whose cached rows changed: the ones read whose answer differs, and the ones written.
    TArray<FLedgerReadRequest> Users;
    THashMap<FString, bool> Listed;
    TArray<FLedgerUserSnapshot> After;
    FString Error;
    Cached.Flush(FLedgerBatch(), Reads, After, Error);
    for (int32 Index = 0; Index < Reads.Num(); ++Index)
    {
        // A user can come up more than once, through several slots or increments, but is listed
        // once.
        bool& bListed = Listed.FindOrAdd(*Reads[Index].UserKey);
        const bool bChanged =
            After[Index].Recent != Before[Index].Recent || After[Index].Settings != Before[Index].Settings;
        if (!bListed && bChanged)
        {
            bListed = true;
            Users.Add(Reads[Index]);
        }
    }
    // Catches users who were written but not read, such as a released record whose last count came
    // through Inbox.
    const auto AddWritten = [&](const FString* UserKey, const FCalendarDay& Day) {
        bool& bListed = Listed.FindOrAdd(*UserKey);
        if (!bListed)
        {
            bListed = true;
            Users.Add(FLedgerReadRequest{UserKey, Day});
        }
    };
    for (const FLedgerIncrement& Increment : InWritten.Increments)
    {
        AddWritten(Increment.UserKey, Increment.Amount.Day);
    }
    for (const FLedgerSettingsChange& Change : InWritten.Settings)
    {
        // A settings change has no day of its own, so a default day fills the request.
        AddWritten(Change.UserKey, FCalendarDay());
    }
    if (Users.IsEmpty())
    {
        return;
    }
    // Attempted even while the outbox is failing; the flag only holds back a repeated warning.
    if (!Outbox.Cache(Users, Cached, Error) && !bOutboxFailing)
    {
        bOutboxFailing = true;
        CORE_LOG(LogPlayTimeLedger, Warning, TEXT("PlayTimeLedger: cannot write the outbox %s (%s)"), *Outbox.GetPath(),
                 *Error);
    }
}

void FLedgerWriter::KeepInOutbox()
{
    const bool bKeepsNone = Tried.IsEmpty() && Waiting.IsEmpty();
    if (!bOutboxDirty || (bKeepsNone && bOutboxHoldsNone))
    {
        // A flush the store took leaves nothing to keep: its clearing transaction is spared.
        bOutboxDirty = false;
        return;
    }
    FString Error;
    if (!Outbox.Keep(Tried, Waiting, Error))
    {
        if (!bOutboxFailing)
        {
            CORE_LOG(LogPlayTimeLedger, Warning, TEXT("PlayTimeLedger: cannot write the outbox %s (%s)"),
                     *Outbox.GetPath(), *Error);
        }
        // bOutboxDirty stays set, so the next round tries again with whatever is unsent by then.
        bOutboxFailing = true;
        return;
    }
    bOutboxFailing = false;
    bOutboxDirty = false;
    bOutboxHoldsNone = bKeepsNone;
}

void FLedgerWriter::Answer(FLedgerHistoryRead& Read)
{
    FString Error;
    TArray<FPlayTimeLedgerDay> Days;
    TArray<FPlayTimeLedgerTitleDay> Titles;
    // A failed EnsureOpen leaves Error empty and has done its own warning and closing, so only a
    // failed ReadHistory does both below. Either way the cache answers instead.
    if (!EnsureOpen() || !Store->ReadHistory(*Read.UserKey, Read.NumDays, Days, Titles, Error))
    {
        if (!Error.IsEmpty())
        {
            WarnFailing(TEXT("read from"), Error);
            Store->Close();
        }
        Cached.ReadHistory(*Read.UserKey, Read.NumDays, Days, Titles, Error);
    }
    for (const FLedgerBatch* Unsent : {&Tried, &Waiting})
    {
        // Days before titles: the second call adds shares only for days in the list, so a day that
        // exists only in an unsent batch must be there first.
        AddUnwritten(*Unsent, *Read.UserKey, Read.NumDays, Days);
        AddUnwritten(*Unsent, *Read.UserKey, Days, Titles);
    }
    Read.Days = std::move(Days);
    Read.Titles = std::move(Titles);
    // Last, and with release order: a reader that sees true also sees both arrays complete.
    Read.bAnswered.store(true, std::memory_order_release);
}

void FLedgerWriter::AddUnwritten(const FLedgerBatch& Batch, const FString& UserKey, FLedgerUserSnapshot& Snapshot) const
{
    for (const FLedgerIncrement& Increment : Batch.Increments)
    {
        // Compared by text, not by pointer, as equal keys may be separate strings.
        if (!Increment.UserKey->Equals(UserKey, ESearchCase::CaseSensitive))
        {
            continue;
        }
        const FPlayTimeLedgerDay& Amount = Increment.Amount;
        if (Amount.Day == Snapshot.Requested.Day)
        {
            // The title's cap holds on what waits too: offline, and across a restart from the outbox.
            Snapshot.TitlePlayedSeconds += Increment.IsOfTitle(Title) ? Amount.PlayedSeconds : 0.0;
            Snapshot.Requested.PlayedSeconds += Amount.PlayedSeconds;
            // Summed in 64 bits before the clamp, so two large bonuses cannot overflow.
            Snapshot.Requested.BonusMinutes =
                FPlayTimeLedgerDay::ClampBonus(int64(Snapshot.Requested.BonusMinutes) + Amount.BonusMinutes);
        }
        // Latest follows the newest day. From 600 s on day 10, 60 s more on day 10 make 660, 60 s
        // on day 11 replace it with day 11 at 60 s, and 60 s on day 9 leave it as it is.
        if (!Snapshot.Latest.IsSet() || Snapshot.Latest->Day < Amount.Day)
        {
            Snapshot.Latest = Amount;
        }
        else if (Snapshot.Latest->Day == Amount.Day)
        {
            Snapshot.Latest->PlayedSeconds += Amount.PlayedSeconds;
            Snapshot.Latest->BonusMinutes =
                FPlayTimeLedgerDay::ClampBonus(int64(Snapshot.Latest->BonusMinutes) + Amount.BonusMinutes);
        }
    }
    for (const FLedgerSettingsChange& Change : Batch.Settings)
    {
        if (Change.UserKey->Equals(UserKey, ESearchCase::CaseSensitive))
        {
            // Replaced whole, not merged, so the last change in the batch wins.
            Snapshot.Settings = Change.Settings;
        }
    }
    AddUnwritten(Batch, UserKey, FLedgerUserSnapshot::NumRecentDays, Snapshot.Recent);
}

void FLedgerWriter::AddUnwritten(const FLedgerBatch& Batch, const FString& UserKey, int32 NumDays,
                                 TArray<FPlayTimeLedgerDay>& Days)
{
    bool bAdded = false;
    for (const FLedgerIncrement& Increment : Batch.Increments)
    {
        if (!Increment.UserKey->Equals(UserKey, ESearchCase::CaseSensitive))
        {
            continue;
        }
        bool bFound = false;
        for (FPlayTimeLedgerDay& Day : Days)
        {
            if (Day.Day == Increment.Amount.Day)
            {
                Day.PlayedSeconds += Increment.Amount.PlayedSeconds;
                Day.BonusMinutes =
                    FPlayTimeLedgerDay::ClampBonus(int64(Day.BonusMinutes) + Increment.Amount.BonusMinutes);
                bFound = true;
            }
        }
        if (!bFound)
        {
            // A later increment for the same day finds this entry and adds to it.
            Days.Add(Increment.Amount);
            bAdded = true;
        }
    }
    // Newest first, so trimming from the end drops the oldest. With NumDays 7 and seven days
    // present, a newer eighth pushes the oldest out, while an older eighth is removed again
    // itself.
    if (bAdded)
    {
        Days.Sort([](const FPlayTimeLedgerDay& Left, const FPlayTimeLedgerDay& Right) { return Right.Day < Left.Day; });
        while (Days.Num() > NumDays)
        {
            Days.Pop();
        }
    }
}

void FLedgerWriter::AddUnwritten(const FLedgerBatch& Batch, const FString& UserKey,
                                 const TArray<FPlayTimeLedgerDay>& Days, TArray<FPlayTimeLedgerTitleDay>& Titles)
{
    for (const FLedgerIncrement& Increment : Batch.Increments)
    {
        bool bShown = false;
        for (const FPlayTimeLedgerDay& Day : Days)
        {
            bShown = bShown || Day.Day == Increment.Amount.Day;
        }
        // A bonus alone has no played seconds and so gives no title share; nor does an increment
        // without a title, or for a day that is not in Days.
        if (!bShown || !Increment.Title || Increment.Title->IsEmpty() || Increment.Amount.PlayedSeconds == 0.0 ||
            !Increment.UserKey->Equals(UserKey, ESearchCase::CaseSensitive))
        {
            continue;
        }
        bool bFound = false;
        for (FPlayTimeLedgerTitleDay& Share : Titles)
        {
            if (Share.Day == Increment.Amount.Day && Increment.IsOfTitle(Share.Title))
            {
                Share.PlayedSeconds += Increment.Amount.PlayedSeconds;
                bFound = true;
            }
        }
        if (bFound)
        {
            continue;
        }
        Titles.Add(FPlayTimeLedgerTitleDay{Increment.Amount.Day, *Increment.Title, Increment.Amount.PlayedSeconds});
        // Newest day first, each day's titles by name, as the stores answer.
        Titles.Sort([](const FPlayTimeLedgerTitleDay& Left, const FPlayTimeLedgerTitleDay& Right) {
            return Right.Day < Left.Day || (Left.Day == Right.Day && Left.Title < Right.Title);
        });
    }
}

// One flag covers failed opens, writes and reads, so the first failure speaks for the whole
// outage.
void FLedgerWriter::WarnFailing(const TCHAR* What, const FString& Error)
{
    if (bFailing)
    {
        return;
    }
    bFailing = true;
    CORE_LOG(LogPlayTimeLedger, Warning,
             TEXT("PlayTimeLedger: cannot %s %s (%s); users' minutes come from the outbox %s and what waits there, "
                  "tried again at each flush"),
             What, *Store->Describe(), *Error, *Outbox.GetPath());
}

void FLedgerWriter::ReportLeftOver()
{
    // A merged copy, for counting only; Tried and Waiting stay as they are.
    FLedgerBatch Left = Tried;
    Left.Merge(Waiting);
    if (Left.IsEmpty())
    {
        return;
    }
    double Seconds = 0.0;
    for (const FLedgerIncrement& Increment : Left.Increments)
    {
        Seconds += Increment.Amount.PlayedSeconds;
    }
    const int32 Changes = Left.Increments.Num() + Left.Settings.Num();
    // Still set after the last keep in Run, it means these changes exist in memory alone and end
    // with the writer.
    if (bOutboxFailing)
    {
        CORE_LOG(LogPlayTimeLedger, Warning,
                 TEXT("PlayTimeLedger: %d changes (%.0f s of play) could not be written to %s nor to the outbox %s "
                      "and are lost"),
                 Changes, Seconds, *Store->Describe(), *Outbox.GetPath());
        return;
    }
    CORE_LOG(LogPlayTimeLedger, Warning,
             TEXT("PlayTimeLedger: %d changes (%.0f s of play) could not be written to %s; they wait in the outbox %s "
                  "for the next run"),
             Changes, Seconds, *Store->Describe(), *Outbox.GetPath());
}
