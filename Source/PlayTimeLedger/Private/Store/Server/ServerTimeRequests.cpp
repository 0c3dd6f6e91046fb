/*
 * Follows undecided requests in one list keyed by Id: answers listing a request as pending feed
 * the same list as a fresh asking, and the pass that removes a decided entry also reports it, so
 * no decision is reported twice.
 */
#include "Store/Server/ServerTimeRequests.h"

void FServerTimeRequests::Asked(int64 Id, const FString& UserKey, int32 Minutes)
{
    // Take passes in each pending request of each answer, so a known Id must change nothing.
    for (const FPending& Entry : Pending)
    {
        if (Entry.Id == Id)
        {
            return;
        }
    }
    Pending.Add(FPending{Id, UserKey, Minutes});
}

void FServerTimeRequests::Take(const TArray<FServerTimeRequest>& Listed, const TArray<FLedgerReadRequest>& Reads,
                               TArray<FLedgerTimeRequestAnswer>& OutDecided)
{
    for (const FServerTimeRequest& Request : Listed)
    {
        if (Request.Status == EServerRequestStatus::Pending)
        {
            Asked(Request.Id, *Reads[Request.ReadIndex].UserKey, Request.Minutes);
        }
    }
    Pending.RemoveAll([&](const FPending& Entry) {
        bool bUserRead = false;
        for (const FLedgerReadRequest& Read : Reads)
        {
            bUserRead = bUserRead || *Read.UserKey == Entry.UserKey;
        }
        for (const FServerTimeRequest& Request : Listed)
        {
            if (Request.Id != Entry.Id)
            {
                continue;
            }
            if (Request.Status == EServerRequestStatus::Pending)
            {
                return false;
            }
            FLedgerTimeRequestAnswer& Answer = OutDecided[OutDecided.Emplace()];
            Answer.UserKey = Entry.UserKey;
            Answer.AskedMinutes = Entry.Minutes;
            Answer.bGranted = Request.Status == EServerRequestStatus::Granted;
            Answer.GrantedMinutes = Answer.bGranted ? Request.GrantedMinutes : 0;
            Answer.Note = Request.AnswerNote;
            return true;
        }
        // Not listed at all: dropped only when its user was among the reads, since an answer about
        // other users says nothing of it.
        return bUserRead;
    });
}
