// FSqliteConnection: the family store's SQLite file (the default): WAL, synchronous FULL, foreign keys
// on, a busy wait of 5 s, statements prepared once per connection.
#pragma once

#include "Store/Database.h"

#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

class FSqliteConnection final : public IDatabaseConnection
{
public:
    // Null with OutError set when the file cannot be opened; bCreate makes it when it is missing.
    static std::unique_ptr<FSqliteConnection> Open(const std::string& Path, bool bCreate, std::string& OutError);
    ~FSqliteConnection() override;

    EDatabaseKind GetKind() const override { return EDatabaseKind::Sqlite; }
    bool Execute(const FSql& Sql, const std::vector<FSqlParam>& Params, std::vector<FSqlRow>& OutRows,
                 std::string& OutError) override;
    bool ExecuteScript(const std::string& Sql, std::string& OutError) override;
    bool IsHealthy() const override { return true; }

private:
    explicit FSqliteConnection(sqlite3* InDatabase) : Database(InDatabase) {}
    sqlite3_stmt* Prepare(const FSql& Sql, std::string& OutError);

    sqlite3* Database;
    std::unordered_map<std::string, sqlite3_stmt*> Statements;
};
