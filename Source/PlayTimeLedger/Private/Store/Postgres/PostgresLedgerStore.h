// FPostgresLedgerStore: the ledger's store on a PostgreSQL server that every game process of a title
// shares, so a player's minutes follow the account from machine to machine. Chosen with
//
//   [PlayTimeLedger]
//   Store=postgres
//   ConnectionString=host=ledger.internal dbname=playtime user=game   ; or postgresql://...
//
// Same tables as the SQLite store, plus one row per game process naming the last flush the server
// took from it: each flush goes out as one transaction in one round trip, its write under the
// batch's id (or this store's session id and next sequence number) and its reads after it, so
// increments from any number of processes add up, and a batch retried after its answer was lost is
// recognised and not counted twice. A user's days are read whole once, then only those changed since. That needs the writer's side of ILedgerStore:
// a batch whose Apply failed comes again unchanged until an Apply succeeds.
//
// After a failure no attempt reaches the server until the backoff has passed (half a second, doubling
// to a minute), so a writer waking at every flush never hammers a lost server. Writer thread only.
#pragma once

#include "Store/LedgerStore.h"
#include "Store/Postgres/PostgresLink.h"
#include "Store/Postgres/PostgresReadImage.h"
#include "Strings/Utf8String.h"

class FPostgresLedgerStore : public ILedgerStore
{
public:
    // Monotonic seconds, replaceable so tests step through the backoff without sleeping.
    using FClock = double (*)();

    explicit FPostgresLedgerStore(const FString& ConnectionString, FClock InClock = nullptr);

    bool Open(FString& OutError) override;
    bool IsOpen() const override;
    // Closes the connection; the session, its sequence and the backoff stay.
    void Close() override;
    // The write and the reads in one transaction.
    bool Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
               TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError) override;
    bool ReadHistory(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                     TArray<FPlayTimeLedgerTitleDay>& OutTitles, FString& OutError) override;
    // "PostgreSQL user=game dbname=playtime host=..." with the password masked.
    FString Describe() const override;
    // A wait on the server (connecting, a statement) gives up within a twentieth of a second of it.
    void SetAbortFlag(const std::atomic<bool>* Flag) override;
    void SetTitle(const FString& InTitle) override { Title = InTitle.ToUtf8(); }

    // This process's id on the server: random, so two processes never share one.
    const FUtf8String& GetSessionId() const { return SessionId; }

private:
    // The connection for a statement, or null with OutError saying why.
    FPostgresConnection* Acquire(FString& OutError);
    void ReadUsers(const TArray<FLedgerReadRequest>& Reads, const FPostgresResult& Users,
                   const FPostgresResult& Windows, const FPostgresResult& Days, double ServerSeconds,
                   TArray<FLedgerUserSnapshot>& OutSnapshots);
    bool ReadDays(FPostgresConnection& Connection, const char* UserKey, int32 NumDays,
                  TArray<FPlayTimeLedgerDay>& OutDays, FString& OutError);
    // Failed statements close a broken connection and start the backoff.
    bool Fail(const FString& Error, FString& OutError);

    FPostgresLink Link;
    FClock Clock;
    FUtf8String SessionId;
    // For batches without an id. Stays put after a failed flush, so the retry carries the same number.
    int64 NextSequence = 1;
    // What was read of each user, so a flush reads only the days changed since.
    FPostgresReadImage Image;
    FUtf8String Title;
};
