// FDatabasePool hands out the server's database connections, one request at a time each; FTransaction
// is one request's transaction on one of them. A failed statement fails the transaction: later
// queries answer nothing, Commit() rolls back and answers false, and the route answers 503 without
// having changed anything. Nothing throws.
//
//   FTransaction Tx(Pool);
//   const auto Rows = Tx.Query(FindChild, {ChildId, FamilyId});
//   ...
//   if (!Tx.Commit()) return FApiResponse::StoreUnavailable();
#pragma once

#include "HAL/ConditionVariable.h"
#include "HAL/Mutex.h"
#include "Store/Database.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FDatabasePool
{
public:
    using FOpener = std::function<std::unique_ptr<IDatabaseConnection>(std::string& OutError)>;

    // Size connections at most, opened when first needed; a broken one is opened again.
    FDatabasePool(FOpener InOpener, size_t InSize);

    // Waits up to 10 s for a free connection; null (logged) when none can be had.
    std::unique_ptr<IDatabaseConnection> Acquire() EXCLUDES(Mutex);
    void Release(std::unique_ptr<IDatabaseConnection> Connection) EXCLUDES(Mutex);
    // How many transactions can run at once: 1 on SQLite (one writer), the connections on PostgreSQL.
    size_t GetSize() const { return Size; }

private:
    FOpener Opener;
    size_t Size;
    FMutex Mutex;
    FConditionVariable Returned;
    std::vector<std::unique_ptr<IDatabaseConnection>> Idle GUARDED_BY(Mutex);
    size_t NumOut GUARDED_BY(Mutex) = 0;
};

class FTransaction
{
public:
    explicit FTransaction(FDatabasePool& InPool);
    ~FTransaction();
    FTransaction(const FTransaction&) = delete;
    FTransaction& operator=(const FTransaction&) = delete;

    std::vector<FSqlRow> Query(const FSql& Sql, const std::vector<FSqlParam>& Params = {});
    // The first row, if any.
    std::optional<FSqlRow> QueryOne(const FSql& Sql, const std::vector<FSqlParam>& Params = {});
    bool Commit();
    bool HasFailed() const { return bFailed; }

private:
    void Fail(const std::string& Error);

    FDatabasePool& Pool;
    std::unique_ptr<IDatabaseConnection> Connection;
    bool bFailed = false;
    bool bDone = false;
};
