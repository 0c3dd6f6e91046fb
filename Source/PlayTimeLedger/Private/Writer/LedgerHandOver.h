// What the game thread and the writer thread hand each other: FLedgerSlot, a record's counts and the
// store's answers (FLedgerAnswer); FLedgerHistoryRead, one read of a user's days; and FLedgerClock,
// the calendar time the ledger trusts.
//
// FLedgerSlot: one record's link to the writer thread. The record adds each counted stretch and each
// grant with one atomic add, no lock; the writer takes what gathered at every flush, writes it, reads
// the account back and leaves the answer here, where the record finds it with one atomic load. So a
// flush costs the game thread one atomic store, whatever the number of users.
//
// An answer says how much of this slot's count it already holds (IncludedSeconds, IncludedBonus, for
// the slot's day): the record adds only what it counted since. The day changes only under the
// writer's lock (FLedgerWriter::MoveSlotToDay), which hands the old day's count over first.
#pragma once

#include "Containers/Array.h"
#include "HAL/Mutex.h"
#include "PlayTimeLedgerDay.h"
#include "Store/LedgerRead.h"
#include "Strings/String.h"
#include "Templates/SharedPointer.h"
#include "Time/CalendarDay.h"
#include "Time/WallClock.h"

#include <atomic>
#include <memory>

struct FLedgerAnswer
{
    FLedgerUserSnapshot Snapshot;
    // The slot's day when its count was taken; Snapshot.Requested is this day.
    FCalendarDay Day;
    double IncludedSeconds = 0.0;
    int64 IncludedBonus = 0;
    // The latest settings change of the record that Snapshot.Settings already holds.
    int64 SettingsVersion = 0;
};

struct FLedgerSlot
{
    FLedgerSlot(const FString& InUserKey, const FCalendarDay& InDay, FMutex& InWriterMutex)
        : UserKey(&InUserKey), WriterMutex(InWriterMutex), Day(InDay)
    {}
    ~FLedgerSlot() { delete Answer.exchange(nullptr); }
    FLedgerSlot(const FLedgerSlot&) = delete;
    FLedgerSlot& operator=(const FLedgerSlot&) = delete;

    void Add(double Seconds) { UnsentSeconds.fetch_add(Seconds, std::memory_order_relaxed); }
    void AddBonus(int32 Minutes) { UnsentBonus.fetch_add(Minutes, std::memory_order_relaxed); }
    double TakeSeconds() { return UnsentSeconds.exchange(0.0, std::memory_order_relaxed); }
    int64 TakeBonus() { return UnsentBonus.exchange(0, std::memory_order_relaxed); }

    // Game thread: one atomic load.
    bool HasAnswer() const { return Answer.load(std::memory_order_relaxed) != nullptr; }
    // Whether a flush has answered the slot: an answer from the cache alone, before the store's,
    // does not count.
    bool IsSettled() const { return bSettled.load(std::memory_order_acquire); }
    std::unique_ptr<FLedgerAnswer> TakeAnswer()
    {
        return std::unique_ptr<FLedgerAnswer>(Answer.exchange(nullptr, std::memory_order_acquire));
    }
    // Writer thread: replaces an answer the record has not taken yet.
    void Publish(std::unique_ptr<FLedgerAnswer> NewAnswer, bool bSettles)
    {
        delete Answer.exchange(NewAnswer.release(), std::memory_order_acq_rel);
        if (bSettles)
        {
            bSettled.store(true, std::memory_order_release);
        }
    }

    // The ledger's key, valid until the writer stops.
    const FString* const UserKey;
    // The writer's lock, valid until the writer stops.
    FMutex& WriterMutex;
    // What was taken for Day so far, and the version of the record's latest settings change handed over.
    FCalendarDay Day GUARDED_BY(WriterMutex);
    double TakenSeconds GUARDED_BY(WriterMutex) = 0.0;
    int64 TakenBonus GUARDED_BY(WriterMutex) = 0;
    int64 SubmittedSettingsVersion GUARDED_BY(WriterMutex) = 0;
    // The slot's place among the writer's slots, INDEX_NONE once released.
    int32 Index GUARDED_BY(WriterMutex) = INDEX_NONE;
    // The writer thread's own: whether any answer was published yet.
    bool bAnswered = false;

private:
    std::atomic<double> UnsentSeconds{0.0};
    std::atomic<int64> UnsentBonus{0};
    std::atomic<FLedgerAnswer*> Answer{nullptr};
    std::atomic<bool> bSettled{false};
};

// One request for a user's latest days (the console's HISTORY), answered on the writer thread. Shared,
// so an answer that comes after the game thread stopped waiting lands harmlessly.
struct FLedgerHistoryRead
{
    FLedgerHistoryRead(const TSharedRef<const FString>& InUserKey, int32 InNumDays)
        : UserKey(InUserKey), NumDays(InNumDays)
    {}

    bool IsAnswered() const { return bAnswered.load(std::memory_order_acquire); }

    const TSharedRef<const FString> UserKey;
    const int32 NumDays;
    // Newest first, and the titles' shares of them; written before bAnswered turns true.
    TArray<FPlayTimeLedgerDay> Days;
    TArray<FPlayTimeLedgerTitleDay> Titles;
    std::atomic<bool> bAnswered{false};
};

// The calendar time the ledger trusts. With a store whose clock decides (a server), its time as of the
// last flush: the wall clock plus the offset the server's answer showed. Without one, or before its
// first answer, the machine's wall clock. Shared by the writer, which sets the offset, and the
// records, which read it every frame (one relaxed atomic load).
struct FLedgerClock
{
    double UtcNow() const { return FWallClock::UtcSeconds() + OffsetSeconds.load(std::memory_order_relaxed); }

    std::atomic<double> OffsetSeconds{0.0};
};
