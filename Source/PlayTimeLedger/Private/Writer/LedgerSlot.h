// FLedgerSlot: one record's running count of seconds not yet written, shared between the record and
// the writer thread. The record adds each counted stretch with one atomic add, no lock; the writer
// takes what gathered when a flush is asked for. So a flush costs the game thread one atomic store,
// whatever the number of users.
//
// The day the seconds belong to changes only under the writer's lock (FLedgerWriter::MoveSlotToDay),
// which hands the old day's seconds over first; the writer reads it only under that lock too.
#pragma once

#include "Strings/String.h"
#include "Time/CalendarDay.h"

#include <atomic>

struct FLedgerSlot
{
    FLedgerSlot(const FString& InUserKey, const FCalendarDay& InDay) : UserKey(&InUserKey), Day(InDay) {}

    void Add(double Seconds) { UnsentSeconds.fetch_add(Seconds, std::memory_order_relaxed); }
    double Take() { return UnsentSeconds.exchange(0.0, std::memory_order_relaxed); }

    // The ledger's key, valid until the writer stops.
    const FString* const UserKey;
    // Guarded by the writer's lock.
    FCalendarDay Day;

private:
    std::atomic<double> UnsentSeconds{0.0};
};
