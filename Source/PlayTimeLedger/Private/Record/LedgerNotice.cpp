/*
 * Writes a user's notice as one log line, with key and reason.
 */
#include "Record/LedgerNotice.h"

#include "PlayTimeLedgerLog.h"

void LogLedgerNotice(const FString& UserKey, const TCHAR* Reason, const FString& Text)
{
    CORE_LOG(LogPlayTimeLedger, Display, TEXT("User [%s] notice %s: %s"), *UserKey, Reason, *Text);
}
