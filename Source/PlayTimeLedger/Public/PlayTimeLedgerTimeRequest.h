// FPlayTimeLedgerTimeRequestAnswer: the parents' answer to a request for more time that this device
// made through FPlayTimeLedger::RequestMoreTime (Store=server), delivered on the game thread through
// FPlayTimeLedger::OnTimeRequestAnswered in the frame after the flush that brought it. Granted
// minutes reach the user's minutes left through the ledger's read-back, not through this answer.
//
//   Ledger->OnTimeRequestAnswered.AddLambda([](const FPlayTimeLedgerTimeRequestAnswer& Answer) {
//       ShowToast(Answer.bGranted ? Answer.GrantedMinutes : 0, Answer.Note);
//   });
#pragma once

#include "Delegates/MulticastDelegate.h"
#include "Online/UniqueNetId.h"
#include "Strings/String.h"

struct FPlayTimeLedgerTimeRequestAnswer
{
    // Null when the user has no ledger record any more.
    FUniqueNetIdPtr UserId;
    // "Local:Ann", the account the request was made for.
    FString UserKey;
    int32 AskedMinutes = 0;
    bool bGranted = false;
    // 0 when declined.
    int32 GrantedMinutes = 0;
    // The parents' note; may be empty.
    FString Note;
};

using FOnPlayTimeLedgerTimeRequestAnswered = TMulticastDelegate<void(const FPlayTimeLedgerTimeRequestAnswer& Answer)>;
