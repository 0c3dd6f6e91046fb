// The ledger's log category: its warnings, the writer thread's store faults and the console's answers.
#pragma once

#include "Logging/LogCategory.h"
#include "Logging/LogMacros.h"

DECLARE_LOG_CATEGORY_EXTERN(LogPlayTimeLedger, Log, VeryVerbose);
