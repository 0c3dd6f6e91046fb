// PlayTimeLedger RULES YEAR [N]: every day of a year as the rules by date give it, one JSON object a
// line at Display to the exec's output device, for Scripts/plot-rules. With N, local user N's own
// rules over the INI's; without, the INI's alone. The last line holds the caps:
//
//   {"day":"2027-01-06","rule":"date","holiday":true,"budget":120,"hours":[[420,1380]]}
//   {"year":2027,"weekly":600,"monthly":null,"weekStartsOn":"Monday"}
#pragma once

#include "CoreTypes.h"

class FPlayTimeLedger;

struct FLedgerRulesCommand
{
    static void Run(FPlayTimeLedger& Ledger, const TCHAR* Arguments);
};
