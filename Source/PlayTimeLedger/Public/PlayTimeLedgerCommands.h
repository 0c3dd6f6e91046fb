// The ledger's console sub-commands, one table (Exec/ConsoleSubCommandTable.h) that the module's
// "PlayTimeLedger ..." handler dispatches from and that help lists, as it lists every exec's table:
//
//   const IConsoleSubCommands& Table = FPlayTimeLedgerCommands::GetTable();
//   Print(Table.GetEntryText(1).Word, Table.GetEntryText(1).Arguments);   // "GRANT", "N MINUTES"
//
// N is a local user number, resolved through the "Local" identity service. Answers go to the output
// device given (as LogPlayTimeLedger lines at Display); bad input gets one Warning there that says
// what was expected and changes nothing. Game thread only.
#pragma once

#include "CoreTypes.h"
#include "Exec/ConsoleSubCommandTable.h"
#include "Logging/OutputDevice.h"
#include "PlayTimeLedgerApi.h"

class FPlayTimeLedger;

struct PLAYTIMELEDGER_API FPlayTimeLedgerCommands
{
    static const IConsoleSubCommands& GetTable();
    // Line: what follows "PlayTimeLedger". An unknown or missing word gets one Warning listing the words.
    static void Run(FPlayTimeLedger& Ledger, const TCHAR* Line, FOutputDevice& Ar);
};
