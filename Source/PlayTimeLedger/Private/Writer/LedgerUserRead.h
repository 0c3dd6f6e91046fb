// FLedgerUserRead: one request for a user's day, made on the game thread when a record starts and
// answered on the writer thread. The game thread waits for the answer a short while; a record whose
// answer came too late keeps the request and takes the answer in a later Tick, with one atomic load
// per Tick and no lock.
#pragma once

#include "Store/LedgerUserSnapshot.h"
#include "Strings/String.h"
#include "Templates/SharedPointer.h"
#include "Time/CalendarDay.h"

#include <atomic>

struct FLedgerUserRead
{
    FLedgerUserRead(const TSharedRef<const FString>& InUserKey, const FCalendarDay& InDay)
        : UserKey(InUserKey), Day(InDay)
    {}

    bool IsAnswered() const { return bAnswered.load(std::memory_order_acquire); }

    const TSharedRef<const FString> UserKey;
    const FCalendarDay Day;
    // Written by the writer thread before bAnswered turns true; read by the game thread only after.
    FLedgerUserSnapshot Snapshot;
    std::atomic<bool> bAnswered{false};
};
