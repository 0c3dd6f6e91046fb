// The ledger module defines its log category; the texts' tests link the texts without the module.
#include "PlayTimeLedgerLog.h"

DEFINE_LOG_CATEGORY(LogPlayTimeLedger);
