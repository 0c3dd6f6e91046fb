// Which store the server uses: a SQLite file (--database, the default) or PostgreSQL (--postgres
// CONNECTION, the password from the string, PGPASSWORD or a passfile: libpq reads those, never we).
//
//   std::string Error;
//   std::unique_ptr<FDatabasePool> Pool = OpenStore(Options, EStoreOpen::Install, Error);
#pragma once

#include "Store/Transaction.h"

#include <memory>
#include <string>

struct FStoreOptions
{
    std::string DatabasePath = "ptl-server.db";
    // Empty: the SQLite file.
    std::string Postgres;
};

enum class EStoreOpen
{
    // `init`: creates the file and the tables (on PostgreSQL as the tables' owner).
    Install,
    // Everything else: the tables must be there already; nothing is created.
    Existing,
};

// Null with OutError set when the store cannot be opened or lacks its tables.
std::unique_ptr<FDatabasePool> OpenStore(const FStoreOptions& Options, EStoreOpen Mode, std::string& OutError);
// "SQLite file ptl-server.db" or "PostgreSQL host=db user=ptl password=********".
std::string DescribeStore(const FStoreOptions& Options);
