// FLedgerSettingsChange: a user's settings as they are now, to be kept. Unlike increments, the latest
// change of a user replaces the stored row.
#pragma once

#include "PlayTimeLedgerUserSettings.h"
#include "Strings/String.h"

struct FLedgerSettingsChange
{
    // As FLedgerIncrement's: valid until the writer has stopped.
    const FString* UserKey;
    FPlayTimeLedgerUserSettings Settings;
};
