// FLedgerChangeGate: whether a change of limits (a grant, a budget, windows, caps, the zone) may be
// made on this device. With Store=server the family server keeps them, and the answer names its
// parents' page; the console's parent PIN (Guard/LedgerParentLock.h) comes on top for local stores.
#pragma once

#include "CoreTypes.h"

struct FPlayTimeLedgerSettings;

struct FLedgerChangeGate
{
    // With Store=server one Warning, "What: limits are kept by the family server; ...", and true.
    static bool RefusedByServer(const FPlayTimeLedgerSettings& Settings, const TCHAR* What);
};
