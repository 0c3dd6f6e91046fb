/*
 * Lets a change go ahead unless the settings keep the ledger on the family server; then it prints
 * one warning and answers true, and the caller must stop.
 */
#include "Console/LedgerChangeGate.h"

#include "Console/LedgerConsoleAnswer.h"
#include "PlayTimeLedgerSettings.h"
#include "Store/Server/ServerHttpClient.h"

bool FLedgerChangeGate::RefusedByServer(const FPlayTimeLedgerSettings& Settings, const TCHAR* What)
{
    if (Settings.Store != EPlayTimeLedgerStore::Server)
    {
        return false;
    }
    LEDGER_ANSWER(Warning, TEXT("%s: limits are kept by the family server; change them on the parents' page at %s"),
                  What, *FServerHttpClient::WithoutCredentials(Settings.ServerUrl));
    return true;
}
