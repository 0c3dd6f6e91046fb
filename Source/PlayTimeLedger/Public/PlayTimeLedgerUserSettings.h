// FPlayTimeLedgerUserSettings: what the ledger keeps of one user beyond their days: a budget of their
// own (which wins over the INI's) and whether the play-time limit applies to them.
#pragma once

#include "Containers/Optional.h"
#include "CoreTypes.h"

struct FPlayTimeLedgerUserSettings
{
    // Unset: the INI's budget for the day, if any.
    TOptional<int32> BudgetMinutes;
    bool bLimited = true;

    bool operator==(const FPlayTimeLedgerUserSettings&) const = default;
};
