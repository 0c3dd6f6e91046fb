#include "Store/Postgres/PostgresConnection.h"

#include "Containers/Array.h"
#include "Store/Postgres/PostgresConnectionString.h"
#include "Store/Postgres/PostgresMessage.h"

#include <libpq-fe.h>

FPostgresConnection::~FPostgresConnection()
{
    Close();
}

bool FPostgresConnection::Open(const FPostgresConnectionString& Target)
{
    Close();
    if (!Target.IsValid())
    {
        OpenError = Target.GetError();
        return false;
    }
    Connection = PQconnectdbParams(Target.GetKeywords(), Target.GetValues(), 0);
    if (!IsOpen())
    {
        OpenError = Connection ? PostgresMessageLine(PQerrorMessage(Connection)) : FString(TEXT("out of memory"));
        Close();
        return false;
    }
    // libpq prints the server's notices ("already exists, skipping") to stderr: not for a game's terminal.
    PQsetNoticeProcessor(
        Connection, [](void*, const char*) {}, nullptr);
    OpenError.Empty();
    return true;
}

void FPostgresConnection::Close()
{
    PQfinish(Connection);
    Connection = nullptr;
}

bool FPostgresConnection::IsOpen() const
{
    return Connection && PQstatus(Connection) == CONNECTION_OK;
}

FPostgresResult FPostgresConnection::Execute(const char* Sql, std::initializer_list<const char*> Parameters)
{
    if (!IsOpen())
    {
        return FPostgresResult::Failure(Connection ? GetError() : FString(TEXT("not connected")));
    }
    TArray<const char*> Values;
    for (const char* Value : Parameters)
    {
        Values.Add(Value);
    }
    PGresult* Result = PQexecParams(Connection, Sql, Values.Num(), nullptr, Values.GetData(), nullptr, nullptr, 0);
    return FPostgresResult(Result, GetError());
}

FString FPostgresConnection::GetError() const
{
    return Connection ? PostgresMessageLine(PQerrorMessage(Connection)) : OpenError;
}
