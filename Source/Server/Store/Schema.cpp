/*
 * Installs the family store's tables and checks their version, for SQLite and PostgreSQL from one
 * text. Both entry points first ask StoredVersion, which gives the number kept in ptl_meta, 0 for
 * a store without one and -1 for a failed query. InstallFamilySchema then creates, migrates and
 * records the version in one transaction, while HasFamilySchema only compares. The tables use IF
 * NOT EXISTS, which leaves an existing table as it is, so a changed column needs a migration step
 * of its own.
 */
#include "Store/Schema.h"

namespace
{
// {ID} is each dialect's own identity column.
constexpr const char* SchemaText = R"SQL(
CREATE TABLE IF NOT EXISTS ptl_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS families (id {ID}, name TEXT NOT NULL, created_at DOUBLE PRECISION NOT NULL);
CREATE TABLE IF NOT EXISTS parents (
    id {ID}, family_id BIGINT NOT NULL REFERENCES families (id), email TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL, created_at DOUBLE PRECISION NOT NULL);
CREATE TABLE IF NOT EXISTS invites (
    token_hash TEXT PRIMARY KEY, expires_at DOUBLE PRECISION NOT NULL, used_at DOUBLE PRECISION);
CREATE TABLE IF NOT EXISTS sessions (
    token_hash TEXT PRIMARY KEY, parent_id BIGINT NOT NULL REFERENCES parents (id),
    expires_at DOUBLE PRECISION NOT NULL);
CREATE TABLE IF NOT EXISTS children (
    id {ID}, family_id BIGINT NOT NULL REFERENCES families (id), name TEXT NOT NULL, account TEXT NOT NULL,
    zone TEXT NOT NULL, language TEXT NOT NULL, day_starts_at INTEGER NOT NULL, week_starts_on INTEGER NOT NULL,
    limited INTEGER NOT NULL, budgets TEXT NOT NULL, windows TEXT NOT NULL, weekly_minutes INTEGER,
    monthly_minutes INTEGER, UNIQUE (family_id, account));
CREATE TABLE IF NOT EXISTS days (
    child_id BIGINT NOT NULL REFERENCES children (id), day TEXT NOT NULL,
    seconds DOUBLE PRECISION NOT NULL, bonus INTEGER NOT NULL, PRIMARY KEY (child_id, day));
CREATE TABLE IF NOT EXISTS devices (
    id {ID}, family_id BIGINT NOT NULL REFERENCES families (id), name TEXT NOT NULL,
    token_hash TEXT NOT NULL UNIQUE, paired_at DOUBLE PRECISION NOT NULL, last_seen DOUBLE PRECISION,
    revoked_at DOUBLE PRECISION);
CREATE TABLE IF NOT EXISTS device_title_days (
    child_id BIGINT NOT NULL REFERENCES children (id), day TEXT NOT NULL, title TEXT NOT NULL,
    device_id BIGINT NOT NULL REFERENCES devices (id), seconds DOUBLE PRECISION NOT NULL,
    PRIMARY KEY (child_id, day, title, device_id));
CREATE TABLE IF NOT EXISTS playing (
    child_id BIGINT NOT NULL REFERENCES children (id), device_id BIGINT NOT NULL REFERENCES devices (id),
    at DOUBLE PRECISION NOT NULL, PRIMARY KEY (child_id, device_id));
CREATE TABLE IF NOT EXISTS pairing_codes (
    code_hash TEXT PRIMARY KEY, family_id BIGINT NOT NULL REFERENCES families (id),
    expires_at DOUBLE PRECISION NOT NULL, used_at DOUBLE PRECISION);
CREATE TABLE IF NOT EXISTS flush_sessions (
    device_id BIGINT NOT NULL REFERENCES devices (id), session TEXT NOT NULL, sequence BIGINT NOT NULL,
    PRIMARY KEY (device_id, session));
CREATE TABLE IF NOT EXISTS requests (
    id {ID}, family_id BIGINT NOT NULL REFERENCES families (id), child_id BIGINT NOT NULL REFERENCES children (id),
    device_id BIGINT NOT NULL REFERENCES devices (id), day TEXT NOT NULL, minutes INTEGER NOT NULL,
    note TEXT NOT NULL, status TEXT NOT NULL, granted_minutes INTEGER, answer_note TEXT NOT NULL,
    created_at DOUBLE PRECISION NOT NULL, answered_at DOUBLE PRECISION, answered_by BIGINT);
CREATE INDEX IF NOT EXISTS requests_by_family ON requests (family_id, status);
CREATE TABLE IF NOT EXISTS audit (
    id {ID}, family_id BIGINT NOT NULL REFERENCES families (id), parent_id BIGINT, at DOUBLE PRECISION NOT NULL,
    action TEXT NOT NULL, target TEXT NOT NULL, old_value TEXT NOT NULL, new_value TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS audit_by_family ON audit (family_id, id);
)SQL";

// Before version 3 a device's seconds of a day had no title: they keep the empty one.
constexpr const char* TitlesMigrationText = R"SQL(
INSERT INTO device_title_days (child_id, day, title, device_id, seconds)
    SELECT child_id, day, '', device_id, seconds FROM device_days;
DROP TABLE device_days;
)SQL";
// Stores of version 1 or 2 still have device_days, which the migration reads and drops.
constexpr int FirstVersionWithTitles = 3;

// The value column is text, so version 3 is stored as "3" and parsed by FSqlRow::Int.
constexpr FSql ReadVersion{"schema_version", "SELECT value FROM ptl_meta WHERE key = 'schema_version'"};
// The upsert serves a new store and an older one alike: it inserts the row or overwrites the
// number there.
constexpr FSql WriteVersion{"schema_version_write", "INSERT INTO ptl_meta (key, value) VALUES ('schema_version', ?1) "
                                                    "ON CONFLICT (key) DO UPDATE SET value = excluded.value"};
// Limited to the current schema, so that a ptl_meta in another schema of the same database does
// not count as this store's.
constexpr FSql HasMeta{
    "schema_has_meta",
    "SELECT 1 FROM information_schema.tables WHERE table_name = 'ptl_meta' AND table_schema = current_schema()"};
// SQLite has no information_schema; its own catalogue is sqlite_master.
constexpr FSql HasMetaSqlite{"schema_has_meta_sqlite", "SELECT 1 FROM sqlite_master WHERE name = 'ptl_meta'"};

// Fills in each {ID} for the dialect. In SQLite, INTEGER PRIMARY KEY makes the column the rowid,
// which is assigned on insert; BIGINT there would not do that. PostgreSQL's GENERATED ALWAYS
// refuses an explicit id in a plain INSERT, so statements leave the id out.
std::string SchemaFor(EDatabaseKind Kind)
{
    const std::string Id =
        Kind == EDatabaseKind::Sqlite ? "INTEGER PRIMARY KEY" : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
    std::string Text = SchemaText;
    // The search goes on from the start of the inserted text. It ends because neither replacement
    // contains {ID} itself.
    for (size_t At = Text.find("{ID}"); At != std::string::npos; At = Text.find("{ID}", At))
    {
        // 4 is the length of "{ID}".
        Text.replace(At, 4, Id);
    }
    return Text;
}

// The stored version, 0 without the table; -1 on a failure.
int StoredVersion(IDatabaseConnection& Connection, std::string& OutError)
{
    std::vector<FSqlRow> Rows;
    // The catalogue is asked first because selecting from a missing ptl_meta would be an error,
    // and a new store would then look like a failed one.
    const FSql& Probe = Connection.GetKind() == EDatabaseKind::Sqlite ? HasMetaSqlite : HasMeta;
    if (!Connection.Execute(Probe, {}, Rows, OutError))
    {
        return -1;
    }
    if (Rows.empty())
    {
        return 0;
    }
    if (!Connection.Execute(ReadVersion, {}, Rows, OutError))
    {
        return -1;
    }
    // A ptl_meta without the version row counts as 0, the same as no table.
    return Rows.empty() ? 0 : static_cast<int>(Rows.front().Int(0));
}
} // namespace

bool InstallFamilySchema(IDatabaseConnection& Connection, std::string& OutError)
{
    const int Version = StoredVersion(Connection, OutError);
    if (Version < 0)
    {
        return false;
    }
    // A newer store is refused before anything is written; otherwise the upsert below would lower
    // its version number.
    if (Version > FamilySchemaVersion)
    {
        OutError = "the store's tables are of a newer ptl-server (version " + std::to_string(Version) + ")";
        return false;
    }
    std::vector<FSqlRow> Rows;
    // Version 0 is left out because a new store has no device_days to read, and the script would
    // fail. So 0 gives false, 1 and 2 give true, and 3 gives false.
    const bool bMigrateTitles = Version > 0 && Version < FirstVersionWithTitles;
    // The order matters: the schema comes before the migration, which inserts into
    // device_title_days, and the version is written last. The chain stops at the first failure
    // without a ROLLBACK, so after false the transaction may still be open and the connection must
    // be dropped, as OpenStore does. Closing a SQLite connection discards what was not committed.
    return Connection.ExecuteScript("BEGIN", OutError) &&
           Connection.ExecuteScript(SchemaFor(Connection.GetKind()), OutError) &&
           (!bMigrateTitles || Connection.ExecuteScript(TitlesMigrationText, OutError)) &&
           Connection.Execute(WriteVersion, {std::to_string(FamilySchemaVersion)}, Rows, OutError) &&
           Connection.ExecuteScript("COMMIT", OutError);
}

// The version must match exactly: an older store is turned down as well as a newer one, since
// nothing is migrated here.
bool HasFamilySchema(IDatabaseConnection& Connection, std::string& OutError)
{
    const int Version = StoredVersion(Connection, OutError);
    if (Version == FamilySchemaVersion)
    {
        return true;
    }
    // At -1 OutError already holds the query's error and is kept. Otherwise 0 asks for init, and a
    // store of version 2, say, is reported with "(2)".
    if (Version >= 0)
    {
        OutError = Version == 0
                       ? "the store has no tables: run ptl-server init first"
                       : "the store's tables are of another ptl-server version (" + std::to_string(Version) + ")";
    }
    return false;
}
