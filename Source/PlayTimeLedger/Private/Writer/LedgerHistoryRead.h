// FLedgerHistoryRead: one request for a user's latest days (the console's HISTORY), answered on the
// writer thread. Shared, so an answer that comes after the game thread stopped waiting lands harmlessly.
#pragma once

#include "Containers/Array.h"
#include "PlayTimeLedgerDay.h"
#include "Strings/String.h"
#include "Templates/SharedPointer.h"

#include <atomic>

struct FLedgerHistoryRead
{
    FLedgerHistoryRead(const TSharedRef<const FString>& InUserKey, int32 InNumDays)
        : UserKey(InUserKey), NumDays(InNumDays)
    {}

    bool IsAnswered() const { return bAnswered.load(std::memory_order_acquire); }

    const TSharedRef<const FString> UserKey;
    const int32 NumDays;
    // Newest first; written before bAnswered turns true.
    TArray<FPlayTimeLedgerDay> Days;
    std::atomic<bool> bAnswered{false};
};
