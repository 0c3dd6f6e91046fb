// The ledger's console sub-commands, one table that the module's "PlayTimeLedger ..." handler
// dispatches from and that a host's help can list:
//
//   for (const FPlayTimeLedgerCommand& Command : FPlayTimeLedgerCommands::GetTable())
//   {
//       Print(Command.Syntax, Command.Summary);   // "GRANT N MINUTES", "Bonus (or, negative, a cut) for today"
//   }
//
// N is a local user number, resolved through the "Local" identity service. Answers go to
// LogPlayTimeLedger at Display; bad input gets one Warning that says what was expected and changes
// nothing. Game thread only.
#pragma once

#include "CoreTypes.h"
#include "PlayTimeLedgerApi.h"

class FPlayTimeLedger;

struct FPlayTimeLedgerCommand
{
    const TCHAR* Word;    // "GRANT"
    const TCHAR* Syntax;  // "GRANT N MINUTES"
    const TCHAR* Summary; // one line for a help text
    // Arguments: the rest of the line after the word.
    void (*Run)(FPlayTimeLedger& Ledger, const TCHAR* Arguments);
};

struct FPlayTimeLedgerCommandTable
{
    const FPlayTimeLedgerCommand* First;
    int32 Num;

    const FPlayTimeLedgerCommand* begin() const { return First; }
    const FPlayTimeLedgerCommand* end() const { return First + Num; }
};

struct PLAYTIMELEDGER_API FPlayTimeLedgerCommands
{
    static FPlayTimeLedgerCommandTable GetTable();
    // Line: what follows "PlayTimeLedger". An unknown or missing word gets one Warning listing the words.
    static void Run(FPlayTimeLedger& Ledger, const TCHAR* Line);
};
