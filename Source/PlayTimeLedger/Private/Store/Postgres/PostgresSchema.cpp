#include "Store/Postgres/PostgresSchema.h"

#include "Store/LedgerSettingFields.h"
#include "Store/Postgres/PostgresConnection.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Any constant, the same in every build: the advisory lock that serialises schema installs.
const char* const InstallLockKey = "7031964550134120251";

// Every table and column the ledger needs, each created only when missing; the settings' columns
// come from LedgerSettingFields, the first version's with the users' table.
const char* const TableStatements[] = {
    "CREATE TABLE IF NOT EXISTS ledger_schema (version integer NOT NULL)",
    "CREATE TABLE IF NOT EXISTS ledger_days ("
    " user_key text NOT NULL, day text NOT NULL,"
    " played_seconds double precision NOT NULL DEFAULT 0, bonus_minutes integer NOT NULL DEFAULT 0,"
    " PRIMARY KEY (user_key, day))",
    // Version 2: play windows per user and day ("All" for every day, else the weekday's name), as the
    // SQLite store keeps them.
    "CREATE TABLE IF NOT EXISTS ledger_user_windows ("
    " user_key text NOT NULL, day text NOT NULL, hours text NOT NULL, PRIMARY KEY (user_key, day))",
    // When a day's row last changed, by the server's clock: a read-back asks only for rows changed since.
    "ALTER TABLE ledger_days ADD COLUMN IF NOT EXISTS changed_at timestamptz NOT NULL DEFAULT now()",
    "CREATE INDEX IF NOT EXISTS ledger_days_changed ON ledger_days (user_key, changed_at)",
    // A retried flush whose sequence is not above the session's last is one the server already took.
    "CREATE TABLE IF NOT EXISTS ledger_flushes ("
    " session_id text PRIMARY KEY, sequence bigint NOT NULL,"
    " recorded_at timestamptz NOT NULL DEFAULT now())",
    // Version 5: each user's seconds per title and day, beside the day's total in ledger_days.
    "CREATE TABLE IF NOT EXISTS ledger_title_days (user_key text NOT NULL, day text NOT NULL, title text NOT NULL,"
    " played_seconds double precision NOT NULL DEFAULT 0, PRIMARY KEY (user_key, day, title))",
};

// A column added to rows already there needs a value for them.
std::string ColumnType(const FLedgerSettingField& Field, bool bAdded)
{
    switch (Field.Type)
    {
    case ELedgerSettingType::Minutes:
        return "integer";
    case ELedgerSettingType::Flag:
        return bAdded ? "boolean NOT NULL DEFAULT false" : "boolean NOT NULL";
    default:
        return "text";
    }
}

// The statements in order, built once.
const std::vector<std::string>& CreateStatements()
{
    static const std::vector<std::string> Statements = [] {
        std::vector<std::string> All(std::begin(TableStatements), std::end(TableStatements));
        std::string Users = "CREATE TABLE IF NOT EXISTS ledger_users (user_key text PRIMARY KEY";
        for (const FLedgerSettingField& Field : LedgerSettingFields)
        {
            if (Field.SchemaSince == 1)
            {
                Users += std::string(", ") + Field.Column + " " + ColumnType(Field, false);
            }
            else
            {
                All.push_back(std::string("ALTER TABLE ledger_users ADD COLUMN IF NOT EXISTS ") + Field.Column + " " +
                              ColumnType(Field, true));
            }
        }
        All.insert(All.begin() + 2, Users + ")");
        return All;
    }();
    return Statements;
}

bool Run(FPostgresConnection& Connection, const char* Sql, std::initializer_list<const char*> Parameters,
         FString& OutError)
{
    const FPostgresResult Result = Connection.Execute(Sql, Parameters);
    if (!Result.IsOk())
    {
        OutError = Result.GetError();
    }
    return Result.IsOk();
}

bool RunAll(FPostgresConnection& Connection, const std::vector<std::string>& Statements, FString& OutError)
{
    for (const std::string& Statement : Statements)
    {
        if (!Run(Connection, Statement.c_str(), {}, OutError))
        {
            return false;
        }
    }
    return true;
}

bool InstallInTransaction(FPostgresConnection& Connection, FString& OutError)
{
    if (!Run(Connection, "SELECT pg_advisory_xact_lock($1::bigint)", {InstallLockKey}, OutError) ||
        !Run(Connection, TableStatements[0], {}, OutError))
    {
        return false;
    }
    const FPostgresResult Stored = Connection.Execute("SELECT max(version) FROM ledger_schema");
    if (!Stored.IsOk())
    {
        OutError = Stored.GetError();
        return false;
    }
    const int64 Version = Stored.IsNull(0, 0) ? 0 : Stored.GetInt64(0, 0);
    if (Version > FPostgresSchema::Version)
    {
        OutError = FString::Printf(TEXT("the database holds ledger schema version %lld, newer than this game's %d"),
                                   static_cast<long long>(Version), FPostgresSchema::Version);
        return false;
    }
    // A schema already in place is left alone: an ALTER TABLE would lock the tables that other
    // processes' flushes hold, and each would wait for the other.
    if (Version < FPostgresSchema::Version)
    {
        if (!RunAll(Connection, CreateStatements(), OutError))
        {
            return false;
        }
        char OurVersion[16];
        std::snprintf(OurVersion, sizeof(OurVersion), "%d", FPostgresSchema::Version);
        const char* const Record = Version == 0 ? "INSERT INTO ledger_schema (version) VALUES ($1::integer)"
                                                : "UPDATE ledger_schema SET version = $1::integer";
        if (!Run(Connection, Record, {OurVersion}, OutError))
        {
            return false;
        }
    }
    // A session's row matters only while its process may still retry a flush: without this, every
    // game session ever played would keep one.
    return Run(Connection, "DELETE FROM ledger_flushes WHERE recorded_at < now() - $1::interval",
               {FPostgresSchema::SessionRowLifetime}, OutError);
}
} // namespace

bool FPostgresSchema::Install(FPostgresConnection& Connection, FString& OutError)
{
    if (!Run(Connection, "BEGIN", {}, OutError))
    {
        return false;
    }
    if (!InstallInTransaction(Connection, OutError))
    {
        Connection.Execute("ROLLBACK");
        return false;
    }
    return Run(Connection, "COMMIT", {}, OutError);
}
