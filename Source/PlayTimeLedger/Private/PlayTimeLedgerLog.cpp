// Compiled into the server store's static library, which logs too, so the module and the store's
// tests each have the category once.
#include "PlayTimeLedgerLog.h"

DEFINE_LOG_CATEGORY(LogPlayTimeLedger);
