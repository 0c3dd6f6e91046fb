// FPostgresSchema: the ledger's tables on a PostgreSQL server, the same as the SQLite store's, plus
// one row per game process (session) naming the last flush the server took from it. Install creates
// what is missing and checks the version, under an advisory lock, so many processes starting at once
// do not race each other's CREATE TABLE.
//
//   FString Error;
//   if (!FPostgresSchema::Install(Connection, Error)) { Warn(Error); } // e.g. permission denied
#pragma once

#include "CoreTypes.h"
#include "Store/LedgerSettingFields.h"
#include "Strings/String.h"

class FPostgresConnection;

struct FPostgresSchema
{
    // 5, or the newest a described setting's column needs.
    static constexpr int32 Version = std::max(5, LedgerSettingsSchemaVersion());
    // How long a session's last flush is remembered after it was taken; each install prunes older ones.
    static constexpr const char* SessionRowLifetime = "30 days";

    // False with the server's message when a table cannot be made (no right to create) or the
    // database holds a newer version than this build knows.
    static bool Install(FPostgresConnection& Connection, FString& OutError);
};
