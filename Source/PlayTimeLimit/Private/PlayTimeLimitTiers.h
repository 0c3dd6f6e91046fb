// The service's tier table as [PlayTimeLimit] of the engine INI gives it, the default being the
// table the service has always had:
//
//   [PlayTimeLimit]
//   RewardTiers=0:1.0,180:0.5,300:0.0    ; from MINUTES of play on, the RATE (0.0 to 1.0); ascending
//   ReminderMinutes=60,30,15             ; per tier, minutes between reminders (0: none)
//
// An absent key keeps the default column; the two lists must have as many entries. Anything bad
// logs one Error naming the file, the key and the value, and the whole default table applies.
#pragma once

#include "Config/ConfigCacheIni.h"
#include "Containers/Array.h"
#include "PlayTimeLimitConfigEntry.h"

TArray<FPlayTimeLimitConfigEntry> DefaultTierTable();
TArray<FPlayTimeLimitConfigEntry> ReadTierTable(const FConfigCacheIni& Config, const FString& Filename);
