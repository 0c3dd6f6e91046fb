/*
 * Runs one SQL statement on a handle that is either its own or lent by a connection's cache. Cache
 * tells the two apart: while it is null the destructor finalizes the handle, once set it resets
 * the handle and marks the entry free again. A failed prepare stays in PrepareResult and comes out
 * at Step, so a caller has one place to look for errors.
 */
#include "Store/SqliteStatement.h"

#include "Misc/AssertionMacros.h"

FSqliteStatement::FSqliteStatement(sqlite3* Database, const char* Sql)
    : PrepareResult(sqlite3_prepare_v2(Database, Sql, -1, &Statement, nullptr))
{}

FSqliteStatement::FSqliteStatement(FSqliteStatementCache& InCache, sqlite3* Database, const char* Sql)
    : PrepareResult(SQLITE_OK)
{
    int32 Found = INDEX_NONE;
    for (int32 Index = 0; Index < InCache.Entries.Num(); ++Index)
    {
        if (InCache.Entries[Index].Sql == Sql)
        {
            Found = Index;
            break;
        }
    }
    // A second user of a handle that is being stepped would reset the first one's rows. This one
    // gets a private handle, and Cache stays null so that the destructor finalizes it.
    if (Found != INDEX_NONE && InCache.Entries[Found].bLent)
    {
        PrepareResult = sqlite3_prepare_v2(Database, Sql, -1, &Statement, nullptr);
        return;
    }
    if (Found == INDEX_NONE)
    {
        sqlite3_stmt* Prepared = nullptr;
        PrepareResult = sqlite3_prepare_v2(Database, Sql, -1, &Prepared, nullptr);
        if (PrepareResult != SQLITE_OK)
        {
            // SQLite leaves the handle null when preparing fails, and finalizing null does
            // nothing.
            Statement = Prepared;
            return;
        }
        Found = InCache.Entries.Add(FSqliteStatementCache::FEntry{Sql, Prepared, false});
    }
    Cache = &InCache;
    Statement = InCache.Entries[Found].Statement;
    InCache.Entries[Found].bLent = true;
}

FSqliteStatement::~FSqliteStatement()
{
    if (!Cache)
    {
        sqlite3_finalize(Statement);
        return;
    }
    // The reset ends a SELECT that was left before its last row, which would otherwise keep its
    // read transaction open. It does not touch bound values, so they are cleared separately, or
    // the next borrower would start with them.
    sqlite3_reset(Statement);
    sqlite3_clear_bindings(Statement);
    // Found by handle, not by a kept index or pointer into Entries, since the array may have grown
    // and moved meanwhile.
    for (FSqliteStatementCache::FEntry& Entry : Cache->Entries)
    {
        if (Entry.Statement == Statement)
        {
            Entry.bLent = false;
        }
    }
}

void FSqliteStatementCache::Clear()
{
    for (const FEntry& Entry : Entries)
    {
        checkf(!Entry.bLent, "A cached SQLite statement is still in use as its cache is cleared");
        sqlite3_finalize(Entry.Statement);
    }
    Entries.Reset();
}

void FSqliteStatement::Bind(int32 Index, const FString& Text)
{
    const FUtf8String Bytes = Text.ToUtf8();
    // Bytes is gone when this returns, so SQLITE_TRANSIENT has SQLite take its own copy.
    sqlite3_bind_text(Statement, Index, Bytes.Get(), Bytes.Len(), SQLITE_TRANSIENT);
}

void FSqliteStatement::Bind(int32 Index, int64 Value)
{
    sqlite3_bind_int64(Statement, Index, Value);
}

void FSqliteStatement::Bind(int32 Index, double Value)
{
    sqlite3_bind_double(Statement, Index, Value);
}

void FSqliteStatement::BindNull(int32 Index)
{
    sqlite3_bind_null(Statement, Index);
}

int32 FSqliteStatement::Step()
{
    if (PrepareResult != SQLITE_OK)
    {
        return PrepareResult;
    }
    return sqlite3_step(Statement);
}

bool FSqliteStatement::IsColumnNull(int32 Column) const
{
    return sqlite3_column_type(Statement, Column) == SQLITE_NULL;
}

int64 FSqliteStatement::ColumnInt(int32 Column) const
{
    return sqlite3_column_int64(Statement, Column);
}

double FSqliteStatement::ColumnDouble(int32 Column) const
{
    return sqlite3_column_double(Statement, Column);
}

FString FSqliteStatement::ColumnText(int32 Column) const
{
    const unsigned char* Text = sqlite3_column_text(Statement, Column);
    // The byte count is asked for after the text, so it measures the UTF-8 form. A NULL column
    // reads as an empty string.
    return Text ? FString::FromUtf8(reinterpret_cast<const char*>(Text), sqlite3_column_bytes(Statement, Column))
                : FString();
}
