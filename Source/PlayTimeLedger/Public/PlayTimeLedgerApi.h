// Export marker of the PlayTimeLedger library: built with hidden visibility and a version script, so
// only what carries this marker (and InitializeModule) is visible to the game.
#pragma once

#include "CoreTypes.h"

#define PLAYTIMELEDGER_API DLLEXPORT
