// FLedgerIncrement: seconds played and bonus minutes granted for one user and day that are not yet in
// the store. The store adds them to what it holds (played = played + ?), so increments from several
// processes on one store add up.
#pragma once

#include "PlayTimeLedgerDay.h"
#include "Strings/String.h"

struct FLedgerIncrement
{
    // The ledger's own copy of the key, which lives until its writer has stopped: a plain pointer, so
    // handing an increment from one thread to the other touches no shared reference count.
    const FString* UserKey;
    FPlayTimeLedgerDay Amount;
};
