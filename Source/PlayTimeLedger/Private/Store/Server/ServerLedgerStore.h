// FServerLedgerStore: the ledger's store on the family server (ptl-server), through its device API
// (Docs/api.md). The server is the authority: its clock decides the day, it keeps the only copy of the
// totals and settings that counts, and this device only reports play and asks for time. Chosen with
//
//   [PlayTimeLedger]
//   Store=server
//   ServerUrl=https://family.example:8470
//   DeviceTokenPath=Saved/PlayTimeLedgerDevice.token   ; written by PlayTimeLedger PAIR CODE
//
// Each flush is one POST of the batch's increments under its id (session and sequence, so a retry is
// never counted twice) and the reads; its answer is every read user's snapshot with the server's
// clock. A batch's settings changes and bonus minutes are never sent (a device may not change limits):
// they are dropped with one Warning. A server older than titles, which refuses a flush naming one, gets
// the same flush again without them, and every later one, with one Warning. A refused token (401)
// leaves the store closed until the token file changes; the writer answers from its outbox and cache
// meanwhile, never from a fresh budget.
// Writer thread only, but for GetMailbox.
#pragma once

#include "Store/LedgerDevice.h"
#include "Store/LedgerStore.h"
#include "Store/Server/ServerHttpClient.h"
#include "Store/Server/ServerMessages.h"
#include "Store/Server/ServerTimeRequests.h"
#include "Strings/Utf8String.h"

class FServerLedgerStore final : public ILedgerStore, public ILedgerDevice
{
public:
    FServerLedgerStore(const FString& InServerUrl, const FString& InTokenPath);

    // Reads the token file; the network is first used by a flush.
    bool Open(FString& OutError) override;
    bool IsOpen() const override { return bOpen; }
    void Close() override;
    bool Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
               TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError) override;
    // The server keeps the latest FLedgerUserSnapshot::NumRecentDays days of a user for a device.
    bool ReadHistory(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                     TArray<FPlayTimeLedgerTitleDay>& OutTitles, FString& OutError) override;
    // "family server http://127.0.0.1:8470", no credentials.
    FString Describe() const override;
    void SetAbortFlag(const std::atomic<bool>* Flag) override { Http.SetAbortFlag(Flag); }
    ILedgerDevice* GetDevice() override { return this; }
    void SetTitle(const FString& InTitle) override { Title = InTitle; }

    bool Pair(const FString& Code, FString& OutMessage) override;
    bool RequestTime(const FString& UserKey, int32 Minutes, const FString& Note, FString& OutMessage) override;
    const TSharedRef<FLedgerDeviceMailbox>& GetMailbox() const override { return Mailbox; }

    // What the log says of a token the server refused.
    static const TCHAR* NotPairedMessage();

private:
    // One POST with the token; false with OutError for no answer or a refused token.
    bool PostWithToken(const char* Path, const std::string& Body, FServerHttpAnswer& OutAnswer, FString& OutError);
    // Flush, asking for every title's share of the recent days with bTitleHistory.
    bool FlushAsking(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads, bool bTitleHistory,
                     FServerFlushAnswer& OutAnswer, FString& OutError);
    // OutStatus: the answer's, 0 when none came.
    bool PostFlush(const FServerFlushBody& Body, const TArray<FLedgerReadRequest>& Reads, double DeviceClock,
                   FServerFlushAnswer& OutAnswer, long& OutStatus, FString& OutError);
    FString AnswerError(const FServerHttpAnswer& Answer) const;
    void WarnDropped(const FServerFlushBody& Body);
    void HandOn(const FServerFlushAnswer& Answer, const TArray<FLedgerReadRequest>& Reads);

    const FString ServerUrl;
    const FString TokenPath;
    FServerHttpClient Http;
    const TSharedRef<FLedgerDeviceMailbox> Mailbox = MakeShared<FLedgerDeviceMailbox>();
    FServerTimeRequests Requests;
    FString Title;
    // False once the server refused a title (one older than titles): flushes go without them.
    bool bServerKeepsTitles = true;
    FUtf8String Token;
    // The token the server last refused: not sent again until the file holds another.
    FUtf8String RefusedToken;
    bool bOpen = false;
    FUtf8String SessionId;
    // For batches without an id; grows only after a flush is answered.
    int64 NextSequence = 1;
    // The server's clock less the device's at the last answer, for the day a history read asks about.
    double ClockOffsetSeconds = 0.0;
};
