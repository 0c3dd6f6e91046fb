// FPostgresConnection: one libpq connection, owned and used by one thread (the ledger's writer).
// Every statement goes out with bound parameters; no caller text ever becomes SQL.
//
//   FPostgresConnection Connection;
//   if (!Connection.Open(Target)) { Warn(Connection.GetError()); }
//   FPostgresResult Result = Connection.Execute("SELECT $1::bigint + 1", {"41"});
//
// Open and Execute block until the server answers (Open at most the string's connect_timeout). A
// statement that fails because the connection broke leaves IsOpen() false; the caller opens again.
#pragma once

#include "Store/Postgres/PostgresResult.h"

#include <initializer_list>

struct pg_conn;
class FPostgresConnectionString;

class FPostgresConnection
{
public:
    FPostgresConnection() = default;
    ~FPostgresConnection();
    FPostgresConnection(const FPostgresConnection&) = delete;
    FPostgresConnection& operator=(const FPostgresConnection&) = delete;

    // Closes any open connection first. False with GetError() set when the server cannot be reached
    // or refuses (wrong password, missing database).
    bool Open(const FPostgresConnectionString& Target);
    void Close();
    bool IsOpen() const;

    // Parameters are UTF-8 text (null for SQL NULL), sent apart from the statement.
    FPostgresResult Execute(const char* Sql, std::initializer_list<const char*> Parameters = {});

    // libpq's last message about the connection, on one line.
    FString GetError() const;

private:
    pg_conn* Connection = nullptr;
    FString OpenError;
};
