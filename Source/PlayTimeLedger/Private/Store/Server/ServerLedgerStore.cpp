/*
 * Carries play, reads and time requests to the family server and turns its answers into snapshots,
 * history and mailbox entries. Flush and ReadHistory both go through FlushAsking, which builds the
 * body, posts it with PostFlush and decides whether a refusal is worth a second, smaller flush.
 * PostWithToken opens the store when needed and closes it on a 401, remembering the refused token
 * so that Open turns it down until the file holds another. Pair goes to the HTTP client directly,
 * since it has no token yet. A flush's answer also moves the clock offset, the sequence number and
 * the pending count.
 */
#include "Store/Server/ServerLedgerStore.h"

#include "PlayTimeLedgerLog.h"
#include "Store/Server/DeviceTokenFile.h"
#include "Time/WallClock.h"

#include <cmath>
#include <cstring>
#include <unistd.h>

namespace
{
constexpr const char* FlushPath = "/v1/device/flush";
constexpr const char* PairPath = "/v1/devices/pair";
constexpr const char* RequestsPath = "/v1/device/requests";

// The lengths are compared first, so memcmp stays within both texts.
bool SameBytes(const FUtf8String& A, const FUtf8String& B)
{
    return A.Len() == B.Len() && std::memcmp(A.Get(), B.Get(), static_cast<size_t>(A.Len())) == 0;
}

// What the parents' page lists this device as until they rename it.
FString DeviceName()
{
    // One byte less than the buffer is offered to gethostname, so a cut name still ends in a zero.
    char Name[256] = {};
    if (gethostname(Name, sizeof(Name) - 1) != 0 || Name[0] == '\0')
    {
        return FString(TEXT("PlayTimeLedger device"));
    }
    return FString::FromUtf8(Name);
}
} // namespace

FServerLedgerStore::FServerLedgerStore(const FString& InServerUrl, const FString& InTokenPath)
    : ServerUrl(InServerUrl), TokenPath(InTokenPath), Http(InServerUrl), SessionId(FLedgerBatchId::MakeSessionId())
{}

const TCHAR* FServerLedgerStore::NotPairedMessage()
{
    return TEXT("this device is not paired or was revoked; pair it again");
}

FString FServerLedgerStore::Describe() const
{
    return FString(TEXT("family server ")) + FServerHttpClient::WithoutCredentials(ServerUrl);
}

bool FServerLedgerStore::Open(FString& OutError)
{
    if (bOpen)
    {
        return true;
    }
    if (ServerUrl.IsEmpty())
    {
        OutError = FString(TEXT("no ServerUrl is set in [PlayTimeLedger]"));
        return false;
    }
    FUtf8String Read;
    if (!FDeviceTokenFile::Read(TokenPath, Read, OutError))
    {
        // A failed read without an error text is taken as a missing token file, the usual state
        // before pairing.
        if (OutError.IsEmpty())
        {
            OutError = FString::Printf(TEXT("this device is not paired yet (no token file %s); pair it with "
                                            "PlayTimeLedger PAIR CODE"),
                                       *TokenPath);
        }
        return false;
    }
    // Without this the same refused token would be sent again at each flush; a newly written one
    // passes.
    if (!RefusedToken.IsEmpty() && SameBytes(Read, RefusedToken))
    {
        OutError = FString(NotPairedMessage());
        return false;
    }
    Token = std::move(Read);
    bOpen = true;
    return true;
}

// RefusedToken is left alone, as the next Open compares the file with it.
void FServerLedgerStore::Close()
{
    bOpen = false;
    Token = FUtf8String();
    Http.Disconnect();
}

// Statuses other than 401 count as answered and return true, so callers must check
// OutAnswer.Status themselves.
bool FServerLedgerStore::PostWithToken(const char* Path, const std::string& Body, FServerHttpAnswer& OutAnswer,
                                       FString& OutError)
{
    if (!Open(OutError))
    {
        return false;
    }
    if (!Http.Post(Path, Body, &Token, OutAnswer, OutError))
    {
        return false;
    }
    if (OutAnswer.Status == 401)
    {
        CORE_LOG(LogPlayTimeLedger, Error,
                 TEXT("PlayTimeLedger: %s refused this device: %s with PlayTimeLedger PAIR CODE"), *Describe(),
                 NotPairedMessage());
        // Must come before Close, which empties Token.
        RefusedToken = Token;
        Close();
        OutError = FString(NotPairedMessage());
        return false;
    }
    return true;
}

FString FServerLedgerStore::AnswerError(const FServerHttpAnswer& Answer) const
{
    const FString Message = FServerMessages::ReadError(Answer.Body);
    return FString::Printf(TEXT("the family server answered %d%s%s"), static_cast<int32>(Answer.Status),
                           Message.IsEmpty() ? TEXT("") : TEXT(": "), *Message);
}

bool FServerLedgerStore::PostFlush(const FServerFlushBody& Body, const TArray<FLedgerReadRequest>& Reads,
                                   double DeviceClock, FServerFlushAnswer& OutAnswer, long& OutStatus,
                                   FString& OutError)
{
    FServerHttpAnswer Answer;
    const bool bAnswered = PostWithToken(FlushPath, Body.Json, Answer, OutError);
    // Set even when the post failed: a refused token gives 401 here, no answer gives 0.
    OutStatus = Answer.Status;
    if (!bAnswered)
    {
        return false;
    }
    if (Answer.Status != 200)
    {
        OutError = AnswerError(Answer);
        // Only a 400 that names a title field turns titles off; nothing in this class turns them
        // on again.
        if (Answer.Status == 400 && bServerKeepsTitles &&
            FServerMessages::IsTitleField(FServerMessages::ReadErrorField(Answer.Body)))
        {
            bServerKeepsTitles = false;
            CORE_LOG(LogPlayTimeLedger, Warning,
                     TEXT("PlayTimeLedger: %s keeps no titles (a ptl-server older than this game); play goes without "
                          "them, and TitleDailyMinutes counts only this run's play until the server is updated"),
                     *Describe());
        }
        return false;
    }
    return FServerMessages::ReadFlush(Answer.Body, Reads, DeviceClock, OutAnswer, OutError);
}

bool FServerLedgerStore::Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
                               TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError)
{
    OutSnapshots.Reset();
    FServerFlushAnswer Answer;
    if (!FlushAsking(Batch, Reads, false, Answer, OutError))
    {
        return false;
    }
    OutSnapshots = std::move(Answer.Snapshots);
    return true;
}

// Success means the reads were answered, not that the play was taken: play refused with a 400 is
// dropped and the reads are sent alone. OutError is set only when false is returned.
bool FServerLedgerStore::FlushAsking(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
                                     bool bTitleHistory, FServerFlushAnswer& OutAnswer, FString& OutError)
{
    if (Batch.IsEmpty() && Reads.IsEmpty())
    {
        return true;
    }
    // A batch's own id wins. Otherwise the number is used up only by success: if flush 7 gets no
    // answer, the next batch without an id goes out as 7 again.
    const FLedgerBatchId Id = Batch.Id ? Batch.Id.GetValue() : FLedgerBatchId{SessionId, NextSequence};
    const double DeviceClock = FWallClock::UtcSeconds();
    const FServerFlushAsk Ask =
        bServerKeepsTitles ? FServerFlushAsk{Title, bTitleHistory, true} : FServerFlushAsk{FString(), false, false};
    const FServerFlushBody Body = FServerMessages::BuildFlush(Batch, Id, DeviceClock, Reads, Ask);
    FString Error;
    long Status = 0;
    if (!PostFlush(Body, Reads, DeviceClock, OutAnswer, Status, Error))
    {
        // The same flush again without its titles: nothing of the play is dropped for them.
        if (Ask.bIncrementTitles && !bServerKeepsTitles)
        {
            // Runs at most once per flush: bServerKeepsTitles is now false, so the inner call
            // builds an Ask without titles and cannot come back here.
            return FlushAsking(Batch, Reads, bTitleHistory, OutAnswer, OutError);
        }
        // Play the server will never take (a day too far from its own) must not hold up all later play.
        if (!Body.bHasIncrements || Status != 400)
        {
            // No answer, a refused token, a server error or a flush of reads alone ends here, with
            // NextSequence unchanged.
            OutError = Error;
            return false;
        }
        CORE_LOG(LogPlayTimeLedger, Error,
                 TEXT("PlayTimeLedger: %s refused %.0f s of play (%s); it is dropped so that later play is sent"),
                 *Describe(), Body.SentSeconds, *Error);
        // Drops the whole batch, not just the increment the server objected to, and keeps the same
        // id.
        const FServerFlushBody ReadsOnly = FServerMessages::BuildFlush(FLedgerBatch(), Id, DeviceClock, Reads, Ask);
        if (!PostFlush(ReadsOnly, Reads, DeviceClock, OutAnswer, Status, OutError))
        {
            return false;
        }
    }
    // Takes the first Body, since ReadsOnly comes from an empty batch and would count nothing as
    // dropped. Standing after success, it does not repeat for each failed try.
    WarnDropped(Body);
    NextSequence += Batch.Id ? 0 : 1;
    // Server at 1000.0 and device at 990.5 gives 9.5, added to the device's clock later. The time
    // the request took is part of it.
    ClockOffsetSeconds = OutAnswer.Now - DeviceClock;
    HandOn(OutAnswer, Reads);
    return true;
}

void FServerLedgerStore::WarnDropped(const FServerFlushBody& Body)
{
    if (Body.DroppedSettings == 0 && Body.DroppedBonusMinutes == 0)
    {
        return;
    }
    CORE_LOG(LogPlayTimeLedger, Warning,
             TEXT("PlayTimeLedger: %d settings changes and %lld bonus minutes kept on this device were not sent to %s "
                  "and are dropped: the parents' page sets limits and grants time"),
             Body.DroppedSettings, static_cast<long long>(Body.DroppedBonusMinutes), *Describe());
}

void FServerLedgerStore::HandOn(const FServerFlushAnswer& Answer, const TArray<FLedgerReadRequest>& Reads)
{
    TArray<FLedgerTimeRequestAnswer> Decided;
    Requests.Take(Answer.Requests, Reads, Decided);
    for (FLedgerTimeRequestAnswer& Entry : Decided)
    {
        Mailbox->Post(std::move(Entry));
    }
    // Relaxed order is enough for a lone count that guards no other data.
    Mailbox->NumPending.store(Requests.NumPending(), std::memory_order_relaxed);
}

bool FServerLedgerStore::ReadHistory(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                                     TArray<FPlayTimeLedgerTitleDay>& OutTitles, FString& OutError)
{
    OutDays.Reset();
    OutTitles.Reset();
    // Any day near the server's serves: the answer's recent days are the latest, whatever day is read.
    const double ServerNow = FWallClock::UtcSeconds() + ClockOffsetSeconds;
    TArray<FLedgerReadRequest> Reads;
    // Whole days since the epoch: 1,700,000,000 s / 86400 is 19675.9, so day 19675. The request
    // holds a pointer to UserKey, which lasts for this call.
    Reads.Add(FLedgerReadRequest{
        &UserKey, FCalendarDay::FromDaysSinceEpoch(static_cast<int64>(std::floor(ServerNow / 86400.0)))});
    FServerFlushAnswer Answer;
    if (!FlushAsking(FLedgerBatch(), Reads, true, Answer, OutError))
    {
        return false;
    }
    // Snapshots[0] exists because ReadFlush succeeds only with one snapshot per read. The cut
    // keeps the front of the list, so it relies on the latest day coming first.
    for (const FPlayTimeLedgerDay& Entry : Answer.Snapshots[0].Recent)
    {
        if (OutDays.Num() < NumDays)
        {
            OutDays.Add(Entry);
        }
    }
    for (const FPlayTimeLedgerTitleDay& Share : Answer.Titles)
    {
        // Last() is the oldest day kept: with the 12th, 11th and 10th in OutDays, a share of the
        // 9th is left out. With no days kept, no shares are either.
        if (!OutDays.IsEmpty() && !(Share.Day < OutDays.Last().Day))
        {
            OutTitles.Add(Share);
        }
    }
    return true;
}

bool FServerLedgerStore::Pair(const FString& Code, FString& OutMessage)
{
    if (ServerUrl.IsEmpty())
    {
        OutMessage = FString(TEXT("PlayTimeLedger PAIR: no ServerUrl is set in [PlayTimeLedger]"));
        return false;
    }
    FServerHttpAnswer Answer;
    FString Error;
    if (!Http.Post(PairPath, FServerMessages::BuildPair(Code, DeviceName()), nullptr, Answer, Error))
    {
        OutMessage = FString::Printf(TEXT("PlayTimeLedger PAIR: cannot reach %s (%s)"), *Describe(), *Error);
        return false;
    }
    if (Answer.Status != 200)
    {
        OutMessage = FString::Printf(TEXT("PlayTimeLedger PAIR: %s"), *AnswerError(Answer));
        return false;
    }
    FString NewToken;
    FString Family;
    // The file is written before any member changes, so a failure leaves the old token and open
    // state as they were.
    if (!FServerMessages::ReadPair(Answer.Body, NewToken, Family, Error) ||
        !FDeviceTokenFile::Write(TokenPath, NewToken.ToUtf8(), Error))
    {
        OutMessage = FString::Printf(TEXT("PlayTimeLedger PAIR: %s"), *Error);
        return false;
    }
    Token = NewToken.ToUtf8();
    RefusedToken = FUtf8String();
    bOpen = true;
    OutMessage = FString::Printf(TEXT("PlayTimeLedger PAIR: this device is paired with the family \"%s\" of %s; "
                                      "its token is kept in %s"),
                                 *Family, *Describe(), *TokenPath);
    return true;
}

bool FServerLedgerStore::RequestTime(const FString& UserKey, int32 Minutes, const FString& Note, FString& OutMessage)
{
    FServerHttpAnswer Answer;
    FString Error;
    int64 RequestId = 0;
    bool bAsked = PostWithToken(RequestsPath, FServerMessages::BuildTimeRequest(UserKey, Minutes, Note), Answer, Error);
    // Each step runs only if the one before it worked; Error keeps the reason of the step that
    // failed.
    if (bAsked && Answer.Status != 201)
    {
        Error = AnswerError(Answer);
        bAsked = false;
    }
    bAsked = bAsked && FServerMessages::ReadTimeRequest(Answer.Body, RequestId, Error);
    if (bAsked)
    {
        // Remembered under the server's id, so that HandOn can match a later flush's decision to
        // it.
        Requests.Asked(RequestId, UserKey, Minutes);
        OutMessage = FString::Printf(TEXT("PlayTimeLedger REQUEST: [%s] asked the parents for %d more minutes; the "
                                          "answer comes with a later flush"),
                                     *UserKey, Minutes);
    }
    else
    {
        OutMessage =
            FString::Printf(TEXT("PlayTimeLedger REQUEST: [%s] could not ask %s (%s)"), *UserKey, *Describe(), *Error);
    }
    Mailbox->NumPending.store(Requests.NumPending(), std::memory_order_relaxed);
    return bAsked;
}
