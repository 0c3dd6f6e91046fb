// FSqliteStatement: one prepared SQLite statement, finalized when it goes. Values reach the statement
// only through Bind, never through the SQL text, which is always a constant of this library.
//
//   FSqliteStatement Select(Database, "SELECT played_seconds FROM ledger_days WHERE user_key = ?1");
//   Select.Bind(1, UserKey);
//   while (Select.Step() == SQLITE_ROW) { ... Select.ColumnDouble(0) ... }
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

#include <sqlite3.h>

class FSqliteStatement
{
public:
    // Sql must be a constant of this library. A statement that failed to prepare answers its error
    // from every Step.
    FSqliteStatement(sqlite3* Database, const char* Sql);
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

    bool IsColumnNull(int32 Column) const;
    int64 ColumnInt(int32 Column) const;
    double ColumnDouble(int32 Column) const;
    FString ColumnText(int32 Column) const;

private:
    sqlite3_stmt* Statement = nullptr;
    int32 PrepareResult;
};
