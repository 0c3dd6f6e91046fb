// FPostgresDatabaseConnection: the family store on PostgreSQL (--postgres CONNECTION), for several
// server instances on one database. The connection string's password, PGPASSWORD or a passfile are
// libpq's alone; logs show only the masked string. Statements are prepared once per connection.
#pragma once

#include "Store/Database.h"

#include <memory>
#include <string>
#include <unordered_set>

struct pg_conn;
class FPostgresConnectionString;

class FPostgresDatabaseConnection final : public IDatabaseConnection
{
public:
    // Null with OutError set (the masked target and libpq's reason) when no connection can be made.
    static std::unique_ptr<FPostgresDatabaseConnection> Open(const FPostgresConnectionString& Target,
                                                             std::string& OutError);
    ~FPostgresDatabaseConnection() override;

    EDatabaseKind GetKind() const override { return EDatabaseKind::Postgres; }
    bool Execute(const FSql& Sql, const std::vector<FSqlParam>& Params, std::vector<FSqlRow>& OutRows,
                 std::string& OutError) override;
    bool ExecuteScript(const std::string& Sql, std::string& OutError) override;
    bool IsHealthy() const override;

private:
    explicit FPostgresDatabaseConnection(pg_conn* InConnection) : Connection(InConnection) {}

    pg_conn* Connection;
    std::unordered_set<std::string> Prepared;
};

// The statement's ?N placeholders as PostgreSQL's $N (outside quotes; the server's SQL has none in them).
std::string PostgresPlaceholders(const char* Text);
