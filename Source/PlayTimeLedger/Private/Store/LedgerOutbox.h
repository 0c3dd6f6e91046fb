// FLedgerOutbox: a small local SQLite file beside the ledger's store that keeps what the store could
// not take (the batch last tried, with its id, and what waited behind it, merged per user, day and
// title) and each user's last known settings, recent days and titles' shares of them. A later run
// sends what waits, exactly once, under the id of its first try; while the store cannot answer,
// records start from the cache plus what waits, never from zero.
//
//   FLedgerOutbox Outbox(Settings.ResolveOutboxPath());
//   Outbox.Load(Title, Tried, Waiting, Cached, Keys, Error); // at start
//   Outbox.Keep(Tried, Waiting, Error);                      // after a flush the store did not take
//   Outbox.Cache(Users, Cached, Error);                      // what the store holds of these users
//
// Writer thread only. Everything is keyed by the user key text, bound, never part of SQL.
#pragma once

#include "Containers/Array.h"
#include "Store/LedgerBatch.h"
#include "Store/LedgerSettingFields.h"
#include "Store/LedgerStore.h"
#include "Store/MemoryLedgerStore.h"
#include "Store/SqliteStatement.h"
#include "Strings/String.h"
#include "Templates/SharedPointer.h"

class FLedgerOutbox
{
public:
    // Version 2: a user's own time zone with the settings; 3: their language; 4: their one-off days and
    // grace day; 5: titles; later ones what a described setting's OutboxSince says. Versions from 2 are
    // upgraded in place.
    static constexpr int32 SchemaVersion = std::max(5, LedgerSettingsOutboxVersion());

    // ":memory:" keeps nothing across runs.
    explicit FLedgerOutbox(const FString& InPath);
    ~FLedgerOutbox();
    FLedgerOutbox(const FLedgerOutbox&) = delete;
    FLedgerOutbox& operator=(const FLedgerOutbox&) = delete;

    // What an earlier run left: the batch it tried and what waited, and the cache of what the store
    // held (without either batch). The batches' keys and titles point into OutKeys, or at Title for
    // seconds an older outbox kept without one; Title must outlive the batches.
    bool Load(const FString& Title, FLedgerBatch& OutTried, FLedgerBatch& OutWaiting, FMemoryLedgerStore& OutCached,
              TArray<TSharedRef<const FString>>& OutKeys, FString& OutError);
    // Replaces what waits with Tried and Waiting; both empty clears it.
    bool Keep(const FLedgerBatch& Tried, const FLedgerBatch& Waiting, FString& OutError);
    // Replaces the cached rows of each of Users with what Cached holds of them.
    bool Cache(const TArray<FLedgerReadRequest>& Users, FMemoryLedgerStore& Cached, FString& OutError);

    const FString& GetPath() const { return Path; }

private:
    bool EnsureOpen(FString& OutError);
    int64 ReadVersion();
    // A file of another version (or none) is moved aside with a Warning and a new one started.
    bool StartAfresh(int64 Version, FString& OutError);
    // An older file of a version from 2 gains the later versions' columns, in one transaction.
    bool Upgrade(FString& OutError);
    bool Execute(const char* Sql, FString& OutError);
    // Work(OutError) inside BEGIN IMMEDIATE ... COMMIT; rolled back when it fails.
    template <typename WorkType> bool InTransaction(FString& OutError, WorkType&& Work);
    bool KeepBatch(int32 Kind, const FLedgerBatch& Batch, FString& OutError);
    bool LoadBatch(int32 Kind, const FString& Title, FLedgerBatch& OutBatch, TArray<TSharedRef<const FString>>& Keys,
                   FString& OutError);
    bool LoadCache(FMemoryLedgerStore& OutCached, FString& OutError);
    FString TakeError();
    void CloseDatabase();

    const FString Path;
    sqlite3* Database = nullptr;
    // Of Database; cleared as it closes.
    FSqliteStatementCache Statements;
};
