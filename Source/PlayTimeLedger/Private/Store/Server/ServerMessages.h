// FServerMessages: the JSON of the family server's device API (Docs/api.md), built and read without
// any network, so the mapping of an answer into the ledger's snapshots is tested on its own.
//
//   const FServerFlushBody Body = FServerMessages::BuildFlush(Batch, Id, FWallClock::UtcSeconds(), Reads);
//   ...POST /v1/device/flush...
//   FServerFlushAnswer Answer;
//   if (!FServerMessages::ReadFlush(Text, Reads, DeviceClock, Answer, Error)) { ...the store failed... }
//
// A device never sends a bonus or settings: a batch's settings and bonus minutes are left out and
// counted, so the store can say so once. An answer that does not have the documented shape is refused
// whole (nothing of it is taken). Never throws.
#pragma once

#include "Containers/Array.h"
#include "Store/LedgerBatch.h"
#include "Store/LedgerRead.h"
#include "Store/LedgerStore.h"
#include "Strings/String.h"

#include <string>

enum class EServerRequestStatus : uint8
{
    Pending,
    Granted,
    Declined,
};

// One of this device's requests for more time as a flush answer lists it.
struct FServerTimeRequest
{
    // The read it came with, an index into the flush's reads.
    int32 ReadIndex = 0;
    int64 Id = 0;
    int32 Minutes = 0;
    EServerRequestStatus Status = EServerRequestStatus::Pending;
    int32 GrantedMinutes = 0;
    FString AnswerNote;
};

struct FServerFlushBody
{
    std::string Json;
    // What the batch held that a device may not send: settings changes and bonus minutes.
    int32 DroppedSettings = 0;
    int64 DroppedBonusMinutes = 0;
    // The seconds of play sent.
    double SentSeconds = 0.0;
    bool bHasIncrements = false;
};

struct FServerFlushAnswer
{
    // The server's calendar time, Unix seconds.
    double Now = 0.0;
    // One per read, in order, each with ClockOffsetSeconds set.
    TArray<FLedgerUserSnapshot> Snapshots;
    TArray<FServerTimeRequest> Requests;
    // The titles' shares of the recent days, when the flush asked for them (a history read, alone).
    TArray<FPlayTimeLedgerTitleDay> Titles;
};

// What a flush asks of the server besides the batch and the reads.
struct FServerFlushAsk
{
    // The device's game: each read's answer carries its share of the day read. Empty: none.
    FString Title;
    // Every title's share of each read's recent days too (HISTORY).
    bool bTitleHistory = false;
    // Each increment's title; false for a server older than titles, which refuses them.
    bool bIncrementTitles = true;
};

struct FServerMessages
{
    // The most seconds one increment may carry.
    static constexpr double MaxIncrementSeconds = 86400.0;
    // The most characters of a title the server takes; a longer TitleId is cut to it, so a device's
    // increments and reads name the same title.
    static constexpr int32 MaxTitleChars = 100;

    static FServerFlushBody BuildFlush(const FLedgerBatch& Batch, const FLedgerBatchId& Id, double DeviceClock,
                                       const TArray<FLedgerReadRequest>& Reads, const FServerFlushAsk& Ask);
    // Snapshots relative to DeviceClock, the clock the flush carried.
    static bool ReadFlush(const std::string& Text, const TArray<FLedgerReadRequest>& Reads, double DeviceClock,
                          FServerFlushAnswer& OutAnswer, FString& OutError);

    static std::string BuildPair(const FString& Code, const FString& DeviceName);
    // The token must be 64 hex digits.
    static bool ReadPair(const std::string& Text, FString& OutToken, FString& OutFamily, FString& OutError);

    static std::string BuildTimeRequest(const FString& UserKey, int32 Minutes, const FString& Note);
    static bool ReadTimeRequest(const std::string& Text, int64& OutId, FString& OutError);

    // The "error" of an error answer, else empty; never more than a line.
    static FString ReadError(const std::string& Text);
    // The "field" an error answer blames, else empty; never more than a line.
    static FString ReadErrorField(const std::string& Text);
    // Whether an error's field is one of a flush's titles, which a server older than titles refuses.
    static bool IsTitleField(const FString& Field);

private:
    static FString ReadErrorLine(const std::string& Text, const char* Name);
};
