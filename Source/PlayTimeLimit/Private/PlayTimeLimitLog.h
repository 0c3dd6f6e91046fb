// The module's log category: every message of the play-time limit service and its console command.
#pragma once

#include "Logging/LogCategory.h"
#include "Logging/LogMacros.h"

DECLARE_LOG_CATEGORY_EXTERN(LogPlayTimeLimit, Log, VeryVerbose);
