// What the ledger tells a user beyond the three texts: a break is due, the break is over, grace
// began. One Display line each, from here alone, so that a notice for the game can take their place.
//
//   LogLedgerNotice(UserKey, TEXT("break"), TEXT("play may go on at 20:15"));
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

// "User [Local:Ann] notice break: play may go on at 20:15".
void LogLedgerNotice(const FString& UserKey, const TCHAR* Reason, const FString& Text);
