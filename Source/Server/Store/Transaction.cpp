/*
 * Lends out connections and wraps each in a transaction that remembers failure. FTransaction
 * acquires in its constructor, and its destructor rolls back unless Commit was tried, then
 * releases. The pool's mutex guards Idle and NumOut, the count of slots lent out.
 */
#include "Store/Transaction.h"

#include "Log/ServerLog.h"

FDatabasePool::FDatabasePool(FOpener InOpener, size_t InSize) : Opener(std::move(InOpener)), Size(InSize) {}

std::unique_ptr<IDatabaseConnection> FDatabasePool::Acquire()
{
    {
        const FScopedLock Lock(Mutex);
        const bool bFree =
            Returned.WaitFor(Mutex, 10.0, [this]() REQUIRES(Mutex) { return !Idle.empty() || NumOut < Size; });
        if (!bFree)
        {
            ServerLog(ELogLevel::Warning, "no database connection free within 10 s");
            return nullptr;
        }
        // The slot is taken under the lock, so opening a connection below can run unlocked without
        // exceeding Size.
        ++NumOut;
        // Broken idle connections are dropped here until a healthy one turns up or none is left.
        while (!Idle.empty())
        {
            std::unique_ptr<IDatabaseConnection> Connection = std::move(Idle.back());
            Idle.pop_back();
            if (Connection->IsHealthy())
            {
                return Connection;
            }
        }
    }
    std::string Error;
    std::unique_ptr<IDatabaseConnection> Connection = Opener(Error);
    if (!Connection)
    {
        ServerLog(ELogLevel::Error, Error);
        // Gives the slot back and wakes a waiter; without it each failed open would shrink the
        // pool for good.
        Release(nullptr);
    }
    return Connection;
}

void FDatabasePool::Release(std::unique_ptr<IDatabaseConnection> Connection)
{
    {
        const FScopedLock Lock(Mutex);
        // The slot is freed even when the connection is null or broken and not kept.
        --NumOut;
        if (Connection && Connection->IsHealthy())
        {
            Idle.push_back(std::move(Connection));
        }
    }
    Returned.NotifyOne();
}

FTransaction::FTransaction(FDatabasePool& InPool) : Pool(InPool), Connection(InPool.Acquire())
{
    // The object exists but has failed, so queries return nothing and Commit() false.
    if (!Connection)
    {
        bFailed = true;
        return;
    }
    // SQLite takes the write lock at once, so two writers never deadlock upgrading a read lock.
    const char* Begin = Connection->GetKind() == EDatabaseKind::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN";
    std::string Error;
    if (!Connection->ExecuteScript(Begin, Error))
    {
        Fail(Error);
    }
}

FTransaction::~FTransaction()
{
    if (Connection && !bDone)
    {
        std::string Error;
        (void)Connection->ExecuteScript("ROLLBACK", Error);
    }
    if (Connection)
    {
        Pool.Release(std::move(Connection));
    }
}

void FTransaction::Fail(const std::string& Error)
{
    // Only the first error is logged.
    if (!bFailed)
    {
        ServerLog(ELogLevel::Error, "store: " + Error);
    }
    bFailed = true;
}

std::vector<FSqlRow> FTransaction::Query(const FSql& Sql, const std::vector<FSqlParam>& Params)
{
    std::vector<FSqlRow> Rows;
    if (bFailed)
    {
        return Rows;
    }
    std::string Error;
    if (!Connection->Execute(Sql, Params, Rows, Error))
    {
        Fail(Error);
        // Drops rows read before the failure, so callers get no partial result.
        Rows.clear();
    }
    return Rows;
}

std::optional<FSqlRow> FTransaction::QueryOne(const FSql& Sql, const std::vector<FSqlParam>& Params)
{
    std::vector<FSqlRow> Rows = Query(Sql, Params);
    if (Rows.empty())
    {
        return std::nullopt;
    }
    return std::move(Rows.front());
}

bool FTransaction::Commit()
{
    // The rollback is left to the destructor, as bDone is still false.
    if (bFailed || !Connection)
    {
        return false;
    }
    std::string Error;
    // Set before COMMIT so that the destructor does not roll back again. A failed COMMIT can leave
    // the transaction open, hence the ROLLBACK below before the connection returns to the pool.
    bDone = true;
    if (!Connection->ExecuteScript("COMMIT", Error))
    {
        Fail(Error);
        (void)Connection->ExecuteScript("ROLLBACK", Error);
        return false;
    }
    return true;
}
