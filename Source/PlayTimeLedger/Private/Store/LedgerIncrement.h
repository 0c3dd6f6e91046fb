// FLedgerIncrement: seconds played and bonus minutes granted for one user and day that are not yet in
// the store. The store adds them to what it holds (played = played + ?), so increments from several
// processes on one store add up.
#pragma once

#include "PlayTimeLedgerDay.h"
#include "Strings/String.h"
#include "Templates/SharedPointer.h"

struct FLedgerIncrement
{
    // Shared with the record, so handing an increment over copies no text.
    TSharedRef<const FString> UserKey;
    FPlayTimeLedgerDay Amount;
};
