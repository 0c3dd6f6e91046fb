// FLedgerClock: the calendar time the ledger trusts. With a store whose clock decides (a server), its
// time as of the last flush: the wall clock plus the offset the server's answer showed. Without one,
// or before its first answer, the machine's wall clock. Shared by the writer, which sets the offset,
// and the records, which read it every frame (one relaxed atomic load).
#pragma once

#include "Time/WallClock.h"

#include <atomic>

struct FLedgerClock
{
    double UtcNow() const { return FWallClock::UtcSeconds() + OffsetSeconds.load(std::memory_order_relaxed); }

    std::atomic<double> OffsetSeconds{0.0};
};
