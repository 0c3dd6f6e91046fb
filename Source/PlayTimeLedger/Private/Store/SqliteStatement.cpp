#include "Store/SqliteStatement.h"

FSqliteStatement::FSqliteStatement(sqlite3* Database, const char* Sql)
    : PrepareResult(sqlite3_prepare_v2(Database, Sql, -1, &Statement, nullptr))
{}

FSqliteStatement::~FSqliteStatement()
{
    sqlite3_finalize(Statement);
}

void FSqliteStatement::Bind(int32 Index, const FString& Text)
{
    const FUtf8String Bytes = Text.ToUtf8();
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
    return Text ? FString::FromUtf8(reinterpret_cast<const char*>(Text), sqlite3_column_bytes(Statement, Column))
                : FString();
}
