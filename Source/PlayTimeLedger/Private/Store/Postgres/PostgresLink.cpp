/*
 * Gates one reusable connection behind a backoff: Acquire opens it and installs the schema when
 * needed, and callers report how their statements went.
 */
#include "Store/Postgres/PostgresLink.h"

#include "Store/Postgres/PostgresSchema.h"

FPostgresLink::FPostgresLink(const FString& ConnectionString) : Target(ConnectionString) {}

FPostgresConnection* FPostgresLink::Acquire(double Now, FString& OutError)
{
    // Checked first, so a failed statement pauses even a connection that stayed open.
    if (!Backoff.IsDue(Now))
    {
        return nullptr;
    }
    if (Connection.IsOpen())
    {
        return &Connection;
    }
    if (!Connection.Open(Target))
    {
        OutError = Connection.GetError();
        Backoff.Failed(Now);
        return nullptr;
    }
    if (!FPostgresSchema::Install(Connection, OutError))
    {
        // Left open, it would pass the IsOpen check next time without its schema.
        Connection.Close();
        Backoff.Failed(Now);
        return nullptr;
    }
    return &Connection;
}

void FPostgresLink::Failed(double Now)
{
    Backoff.Failed(Now);
    if (!Connection.IsOpen())
    {
        Connection.Close();
    }
}

void FPostgresLink::Succeeded()
{
    Backoff.Succeeded();
}
