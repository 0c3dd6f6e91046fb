// FSqliteStatement: one prepared SQLite statement, finalized when it goes, or one borrowed from a
// connection's FSqliteStatementCache, reset and unbound when it goes. Values reach the statement only
// through Bind, never through the SQL text, which is always a constant of this library.
//
//   FSqliteStatement Select(Cache, Database, "SELECT played_seconds FROM ledger_days WHERE user_key = ?1");
//   Select.Bind(1, UserKey);
//   while (Select.Step() == SQLITE_ROW) { ... Select.ColumnDouble(0) ... }
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Strings/String.h"

#include <sqlite3.h>


// The statements of one connection, each prepared once: preparing costs far more than a step. Keyed
// by the SQL constant's address. Clear before the connection closes (a statement left open keeps it
// alive); after a reopen the statements are prepared again on the new connection.
class FSqliteStatementCache
{
public:
    FSqliteStatementCache() = default;
    ~FSqliteStatementCache() { Clear(); }
    FSqliteStatementCache(const FSqliteStatementCache&) = delete;
    FSqliteStatementCache& operator=(const FSqliteStatementCache&) = delete;

    // Finalizes every statement.
    void Clear();

private:
    friend class FSqliteStatement;

    struct FEntry
    {
        const char* Sql;
        sqlite3_stmt* Statement;
        // Lent to an FSqliteStatement now: a second user of the same SQL meanwhile gets its own.
        bool bLent;
    };
    TArray<FEntry> Entries;
};

class FSqliteStatement
{
public:
    // Sql must be a constant of this library. A statement that failed to prepare answers its error
    // from every Step.
    FSqliteStatement(sqlite3* Database, const char* Sql);
    // Borrows Sql's statement from Cache, preparing it on Database the first time; one that fails to
    // prepare is not kept, so the next use tries again.
    FSqliteStatement(FSqliteStatementCache& Cache, sqlite3* Database, const char* Sql);
    ~FSqliteStatement();
    FSqliteStatement(const FSqliteStatement&) = delete;
    FSqliteStatement& operator=(const FSqliteStatement&) = delete;

    void Bind(int32 Index, const FString& Text);
    void Bind(int32 Index, int64 Value);
    void Bind(int32 Index, double Value);
    void BindNull(int32 Index);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int32 Step();
    // Step until done; true when it got there.
    bool Run() { return Step() == SQLITE_DONE; }
    // Ready to run again, for the next row of a loop: values bound after keep until they are bound anew.
    void Reset() { sqlite3_reset(Statement); }

    bool IsColumnNull(int32 Column) const;
    int64 ColumnInt(int32 Column) const;
    double ColumnDouble(int32 Column) const;
    FString ColumnText(int32 Column) const;

private:
    sqlite3_stmt* Statement = nullptr;
    int32 PrepareResult;
    // Set when borrowed: where to give the statement back.
    FSqliteStatementCache* Cache = nullptr;
};
