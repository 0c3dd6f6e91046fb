/*
 * Turns the store options into a connection pool whose schema has been checked. An empty Postgres
 * string selects SQLite throughout. OpenStore builds an opener, tests it with one connection and
 * hands the same opener to the pool.
 */
#include "Store/StoreTarget.h"

#include "Store/Postgres/PostgresConnectionString.h"
#include "Store/PostgresDatabaseConnection.h"
#include "Store/Schema.h"
#include "Store/SqliteConnection.h"

namespace
{
// Enough connections for the HTTP threads; SQLite writes one at a time anyway.
constexpr size_t PostgresConnections = 16;

FDatabasePool::FOpener OpenerFor(const FStoreOptions& Options, EStoreOpen Mode)
{
    if (Options.Postgres.empty())
    {
        // The opener outlives this call, so it captures copies and not the options.
        const std::string Path = Options.DatabasePath;
        const bool bCreate = Mode == EStoreOpen::Install;
        return [Path, bCreate](std::string& OutError) -> std::unique_ptr<IDatabaseConnection> {
            return FSqliteConnection::Open(Path, bCreate, OutError);
        };
    }
    // Shared, so that copies of the opener use one parsed target.
    const auto Target = std::make_shared<FPostgresConnectionString>(
        FString::FromUtf8(Options.Postgres.c_str(), static_cast<int32>(Options.Postgres.size())));
    return [Target](std::string& OutError) -> std::unique_ptr<IDatabaseConnection> {
        return FPostgresDatabaseConnection::Open(*Target, OutError);
    };
}
} // namespace

std::string DescribeStore(const FStoreOptions& Options)
{
    if (Options.Postgres.empty())
    {
        return "SQLite file " + Options.DatabasePath;
    }
    const FPostgresConnectionString Target(
        FString::FromUtf8(Options.Postgres.c_str(), static_cast<int32>(Options.Postgres.size())));
    // Only the masked form goes into the text.
    return std::string("PostgreSQL ") + Target.GetMasked().ToUtf8().Get();
}

std::unique_ptr<FDatabasePool> OpenStore(const FStoreOptions& Options, EStoreOpen Mode, std::string& OutError)
{
    FDatabasePool::FOpener Opener = OpenerFor(Options, Mode);
    // Used for the schema work only and closed on return; the pool opens its own connections when
    // needed.
    std::unique_ptr<IDatabaseConnection> First = Opener(OutError);
    if (!First)
    {
        return nullptr;
    }
    const bool bReady =
        Mode == EStoreOpen::Install ? InstallFamilySchema(*First, OutError) : HasFamilySchema(*First, OutError);
    if (!bReady)
    {
        return nullptr;
    }
    // With one SQLite connection, a second transaction waits in Acquire() until the first is
    // released.
    return std::make_unique<FDatabasePool>(std::move(Opener), Options.Postgres.empty() ? 1 : PostgresConnections);
}
