// The demo game's kind of record, the baseline of the ledger's rows: minutes at login plus the time
// since, a rate by fixed thresholds, three texts compared and kept on every pass. Built into the
// bodies library, so the service reaches it across a library boundary as it reaches a ledger record.
#pragma once

#include "PlayTimeLimitUser.h"

// A record that nothing owns yet, for the service's factory.
FPlayTimeLimitUser* NewDemoStyleUser(const FUniqueNetIdRef& Id);
