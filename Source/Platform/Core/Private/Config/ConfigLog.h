// The configuration cache's log category: refused names, unreadable files and skipped INI lines.
#pragma once

#include "Logging/LogCategory.h"
#include "Logging/LogMacros.h"

DECLARE_LOG_CATEGORY_EXTERN(LogConfig, Log, VeryVerbose);
