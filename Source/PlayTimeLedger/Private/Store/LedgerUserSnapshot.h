// FLedgerUserSnapshot: what a store answers about one user when a record starts: the user's settings
// (if any were ever kept), the requested day, and the latest day stored for the user, which keeps a
// record from going back to an earlier day when the wall clock is set back.
#pragma once

#include "Containers/Optional.h"
#include "PlayTimeLedgerDay.h"
#include "PlayTimeLedgerUserSettings.h"

struct FLedgerUserSnapshot
{
    TOptional<FPlayTimeLedgerUserSettings> Settings;
    // The requested day; zeros when nothing is stored for it.
    FPlayTimeLedgerDay Requested;
    TOptional<FPlayTimeLedgerDay> Latest;
};
