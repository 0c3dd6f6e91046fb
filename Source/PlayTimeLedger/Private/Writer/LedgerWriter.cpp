#include "Writer/LedgerWriter.h"

#include "PlayTimeLedgerLog.h"

#include <utility>

FLedgerWriter::FLedgerWriter(const TSharedRef<ILedgerStore>& InStore) : Store(InStore)
{
    Thread = std::thread([this] { Run(); });
}

FLedgerWriter::~FLedgerWriter()
{
    Stop();
}

TSharedRef<FLedgerSlot> FLedgerWriter::AddSlot(const FString& UserKey, const FCalendarDay& Day)
{
    const TSharedRef<FLedgerSlot> Slot = MakeShared<FLedgerSlot>(UserKey, Day);
    const std::lock_guard<std::mutex> Lock(Mutex);
    Slots.Add(Slot);
    return Slot;
}

void FLedgerWriter::MoveSlotToDay(FLedgerSlot& Slot, const FCalendarDay& Day)
{
    const std::lock_guard<std::mutex> Lock(Mutex);
    const double Seconds = Slot.Take();
    if (Seconds != 0.0)
    {
        Inbox.Increments.Add(FLedgerIncrement{Slot.UserKey, FPlayTimeLedgerDay{Slot.Day, Seconds, 0}});
    }
    Slot.Day = Day;
}

void FLedgerWriter::ReleaseSlot(FLedgerSlot& Slot)
{
    const std::lock_guard<std::mutex> Lock(Mutex);
    const double Seconds = Slot.Take();
    if (Seconds != 0.0)
    {
        Inbox.Increments.Add(FLedgerIncrement{Slot.UserKey, FPlayTimeLedgerDay{Slot.Day, Seconds, 0}});
    }
    Slots.RemoveAll([&Slot](const TSharedRef<FLedgerSlot>& Entry) { return Entry.Get() == &Slot; });
}

void FLedgerWriter::Submit(const FLedgerIncrement& Increment)
{
    const std::lock_guard<std::mutex> Lock(Mutex);
    Inbox.Increments.Add(Increment);
}

void FLedgerWriter::Submit(const FLedgerSettingsChange& Change)
{
    const std::lock_guard<std::mutex> Lock(Mutex);
    Inbox.SetSettings(Change);
}

void FLedgerWriter::TakeSlots(FLedgerBatch& Batch)
{
    for (const TSharedRef<FLedgerSlot>& Slot : Slots)
    {
        const double Seconds = Slot->Take();
        if (Seconds != 0.0)
        {
            Batch.Increments.Add(FLedgerIncrement{Slot->UserKey, FPlayTimeLedgerDay{Slot->Day, Seconds, 0}});
        }
    }
}

void FLedgerWriter::RequestUser(const TSharedRef<FLedgerUserRead>& Read)
{
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        UserReads.Add(Read);
    }
    WakeWriter.notify_one();
}

void FLedgerWriter::RequestHistory(const TSharedRef<FLedgerHistoryRead>& Read)
{
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        HistoryReads.Add(Read);
    }
    WakeWriter.notify_one();
}

void FLedgerWriter::Stop()
{
    if (!Thread.joinable())
    {
        return;
    }
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        bStopping = true;
    }
    WakeWriter.notify_one();
    Thread.join();
}

void FLedgerWriter::Run()
{
    TArray<TSharedRef<FLedgerUserRead>> TakenUserReads;
    TArray<TSharedRef<FLedgerHistoryRead>> TakenHistoryReads;
    // Opened up front, so a fault shows at start-up and the first registration does not wait for it.
    EnsureOpen();
    for (;;)
    {
        bool bStop = false;
        {
            std::unique_lock<std::mutex> Lock(Mutex);
            const bool bWork = WakeWriter.wait_for(Lock, std::chrono::duration<double>(WakeIntervalSeconds), [this] {
                return bStopping || bFlushRequested.load(std::memory_order_relaxed) || !Inbox.IsEmpty() ||
                       !UserReads.IsEmpty() || !HistoryReads.IsEmpty();
            });
            if (!bWork)
            {
                continue;
            }
            std::swap(Working, Inbox);
            // A read or the last write also takes the slots, so it sees every second counted so far.
            const bool bTakeSlots = bFlushRequested.exchange(false, std::memory_order_relaxed) || bStopping ||
                                    !UserReads.IsEmpty() || !HistoryReads.IsEmpty();
            if (bTakeSlots)
            {
                TakeSlots(Working);
            }
            std::swap(TakenUserReads, UserReads);
            std::swap(TakenHistoryReads, HistoryReads);
            bStop = bStopping;
        }
        if (!Working.IsEmpty())
        {
            FString Ignored;
            Known.Apply(Working, Ignored);
            Waiting.Merge(Working);
            Working.Reset();
        }
        // Every wake-up is a flush: what failed before is tried again.
        WriteUnwritten();
        for (const TSharedRef<FLedgerUserRead>& Read : TakenUserReads)
        {
            Answer(*Read);
        }
        for (const TSharedRef<FLedgerHistoryRead>& Read : TakenHistoryReads)
        {
            Answer(*Read);
        }
        const bool bAnsweredAny = !TakenUserReads.IsEmpty() || !TakenHistoryReads.IsEmpty();
        TakenUserReads.Reset();
        TakenHistoryReads.Reset();
        if (bAnsweredAny)
        {
            // Taken and released, so a waiter that just tested the flag is already waiting.
            {
                const std::lock_guard<std::mutex> Lock(Mutex);
            }
            Answered.notify_all();
        }
        if (bStop)
        {
            break;
        }
    }
    ReportLost();
    Store->Close();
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
    return false;
}

void FLedgerWriter::WriteUnwritten()
{
    if (Unwritten.IsEmpty())
    {
        std::swap(Unwritten, Waiting);
    }
    if (Unwritten.IsEmpty() || !EnsureOpen())
    {
        return;
    }
    FString Error;
    if (!Store->Apply(Unwritten, Error))
    {
        WarnFailing(TEXT("write to"), Error);
        return;
    }
    Unwritten.Reset();
    if (bFailing)
    {
        bFailing = false;
        CORE_LOG(LogPlayTimeLedger, Display, TEXT("PlayTimeLedger: writing to %s again"), *Store->Describe());
    }
    // What waited behind a retried batch goes now, not a flush later.
    if (!Waiting.IsEmpty())
    {
        WriteUnwritten();
    }
}

void FLedgerWriter::Answer(FLedgerUserRead& Read)
{
    FString Error;
    FLedgerUserSnapshot Snapshot;
    if (EnsureOpen() && Store->ReadUser(*Read.UserKey, Read.Day, Snapshot, Error))
    {
        AddUnwritten(Unwritten, *Read.UserKey, Snapshot);
        AddUnwritten(Waiting, *Read.UserKey, Snapshot);
        Known.Remember(*Read.UserKey, Snapshot);
    }
    else
    {
        if (!Error.IsEmpty())
        {
            WarnFailing(TEXT("read from"), Error);
        }
        Known.ReadUser(*Read.UserKey, Read.Day, Snapshot, Error);
    }
    Read.Snapshot = std::move(Snapshot);
    Read.bAnswered.store(true, std::memory_order_release);
}

void FLedgerWriter::Answer(FLedgerHistoryRead& Read)
{
    FString Error;
    TArray<FPlayTimeLedgerDay> Days;
    if (EnsureOpen() && Store->ReadHistory(*Read.UserKey, Read.NumDays, Days, Error))
    {
        AddUnwritten(Unwritten, *Read.UserKey, Read.NumDays, Days);
        AddUnwritten(Waiting, *Read.UserKey, Read.NumDays, Days);
    }
    else
    {
        if (!Error.IsEmpty())
        {
            WarnFailing(TEXT("read from"), Error);
        }
        Known.ReadHistory(*Read.UserKey, Read.NumDays, Days, Error);
    }
    Read.Days = std::move(Days);
    Read.bAnswered.store(true, std::memory_order_release);
}

void FLedgerWriter::AddUnwritten(const FLedgerBatch& Batch, const FString& UserKey, FLedgerUserSnapshot& Snapshot)
{
    for (const FLedgerIncrement& Increment : Batch.Increments)
    {
        if (!Increment.UserKey->Equals(UserKey, ESearchCase::CaseSensitive))
        {
            continue;
        }
        const FPlayTimeLedgerDay& Amount = Increment.Amount;
        if (Amount.Day == Snapshot.Requested.Day)
        {
            Snapshot.Requested.PlayedSeconds += Amount.PlayedSeconds;
            Snapshot.Requested.BonusMinutes += Amount.BonusMinutes;
        }
        if (!Snapshot.Latest.IsSet() || Snapshot.Latest->Day < Amount.Day)
        {
            Snapshot.Latest = Amount;
        }
        else if (Snapshot.Latest->Day == Amount.Day)
        {
            Snapshot.Latest->PlayedSeconds += Amount.PlayedSeconds;
            Snapshot.Latest->BonusMinutes += Amount.BonusMinutes;
        }
    }
    for (const FLedgerSettingsChange& Change : Batch.Settings)
    {
        if (Change.UserKey->Equals(UserKey, ESearchCase::CaseSensitive))
        {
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
                Day.BonusMinutes += Increment.Amount.BonusMinutes;
                bFound = true;
            }
        }
        if (!bFound)
        {
            Days.Add(Increment.Amount);
            bAdded = true;
        }
    }
    if (bAdded)
    {
        Days.Sort([](const FPlayTimeLedgerDay& Left, const FPlayTimeLedgerDay& Right) { return Right.Day < Left.Day; });
        while (Days.Num() > NumDays)
        {
            Days.Pop();
        }
    }
}

void FLedgerWriter::WarnFailing(const TCHAR* What, const FString& Error)
{
    // Opened afresh at the next flush: that is where an unreadable file is set aside.
    Store->Close();
    if (bFailing)
    {
        return;
    }
    bFailing = true;
    CORE_LOG(LogPlayTimeLedger, Warning,
             TEXT("PlayTimeLedger: cannot %s %s (%s); the ledger goes on in memory and tries again at each flush"),
             What, *Store->Describe(), *Error);
}

void FLedgerWriter::ReportLost()
{
    Unwritten.Merge(Waiting);
    if (Unwritten.IsEmpty())
    {
        return;
    }
    double Seconds = 0.0;
    for (const FLedgerIncrement& Increment : Unwritten.Increments)
    {
        Seconds += Increment.Amount.PlayedSeconds;
    }
    CORE_LOG(LogPlayTimeLedger, Warning,
             TEXT("PlayTimeLedger: %d changes (%.0f s of play) could not be written to %s and are lost"),
             Unwritten.Increments.Num() + Unwritten.Settings.Num(), Seconds, *Store->Describe());
}
