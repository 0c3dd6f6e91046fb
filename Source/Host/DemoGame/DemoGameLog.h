// The demo game's log category: logins, registrations, configuration problems and what the game does
// in answer to the play-time service.
#pragma once

#include "Logging/LogCategory.h"
#include "Logging/LogMacros.h"

DECLARE_LOG_CATEGORY_EXTERN(LogDemoGame, Log, VeryVerbose);
