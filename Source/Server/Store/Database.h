// The database under the family store: a connection that runs one statement with bound parameters,
// SQLite or PostgreSQL behind one interface, so the family tables are written once for both. SQL
// texts are the server's own constants with ?1, ?2 ... placeholders (PostgreSQL's $1 form is made
// from them); outside input only ever travels as a parameter.
//
//   static constexpr FSql FindChild{"find_child", "SELECT name FROM children WHERE id = ?1 AND family_id = ?2"};
//   Rows = Tx.Query(FindChild, {ChildId, FamilyId});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A statement: a name unique among the server's statements (each connection prepares it once) and
// its text.
struct FSql
{
    const char* Name;
    const char* Text;
};

using FSqlParam = std::variant<std::nullptr_t, int64_t, double, std::string>;

// Columns as text; null as unset.
struct FSqlRow
{
    std::vector<std::optional<std::string>> Columns;

    bool IsNull(size_t Column) const { return !Columns[Column].has_value(); }
    const std::string& Text(size_t Column) const;
    int64_t Int(size_t Column) const;
    double Double(size_t Column) const;
    std::optional<int64_t> OptionalInt(size_t Column) const;
};

enum class EDatabaseKind
{
    Sqlite,
    Postgres,
};

class IDatabaseConnection
{
public:
    virtual ~IDatabaseConnection() = default;

    virtual EDatabaseKind GetKind() const = 0;
    // False with OutError set (never holding a parameter's value) when the statement fails.
    virtual bool Execute(const FSql& Sql, const std::vector<FSqlParam>& Params, std::vector<FSqlRow>& OutRows,
                         std::string& OutError) = 0;
    // Statements without parameters, one after another (the schema, BEGIN, COMMIT).
    virtual bool ExecuteScript(const std::string& Sql, std::string& OutError) = 0;
    // Whether the connection still works; a broken one is opened again by the pool.
    virtual bool IsHealthy() const = 0;
};
