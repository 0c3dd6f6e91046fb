// The log category of the online library.
#pragma once

#include "Logging/LogCategory.h"

DECLARE_LOG_CATEGORY_EXTERN(LogOnline, Log, All);
