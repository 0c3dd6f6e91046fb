// FLedgerSettingsChange: a user's settings as they are now, to be kept. Unlike increments, the latest
// change of a user replaces the stored row.
#pragma once

#include "PlayTimeLedgerUserSettings.h"
#include "Strings/String.h"
#include "Templates/SharedPointer.h"

struct FLedgerSettingsChange
{
    TSharedRef<const FString> UserKey;
    FPlayTimeLedgerUserSettings Settings;
};
