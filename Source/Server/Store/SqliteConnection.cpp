/*
 * Runs the store's statements on one SQLite handle. Open sets the handle up, Prepare keeps one
 * compiled statement per name, and Execute resets, binds and steps it, copying the rows out as
 * text. The statements belong to the connection and are finalized with it.
 */
#include "Store/SqliteConnection.h"

#include <sqlite3.h>

std::unique_ptr<FSqliteConnection> FSqliteConnection::Open(const std::string& Path, bool bCreate, std::string& OutError)
{
    sqlite3* Database = nullptr;
    // NOMUTEX turns off SQLite's locking per connection, so two threads must not use one
    // connection at the same time; the pool hands each out to one holder.
    const int Flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (bCreate ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(Path.c_str(), &Database, Flags, nullptr) != SQLITE_OK)
    {
        OutError = "cannot open " + Path + ": " + (Database ? sqlite3_errmsg(Database) : "out of memory") +
                   (bCreate ? "" : " (ptl-server init makes it)");
        // SQLite usually gives a handle even when opening fails. It must be closed, but only after
        // its message has been read.
        sqlite3_close(Database);
        return nullptr;
    }
    sqlite3_busy_timeout(Database, 5000);
    std::unique_ptr<FSqliteConnection> Connection(new FSqliteConnection(Database));
    // SQLite keeps foreign_keys and synchronous per connection, so they are set at each open.
    if (!Connection->ExecuteScript("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;",
                                   OutError))
    {
        return nullptr;
    }
    return Connection;
}

FSqliteConnection::~FSqliteConnection()
{
    // Finalized first: sqlite3_close refuses to close a handle that still has statements.
    for (const auto& Entry : Statements)
    {
        sqlite3_finalize(Entry.second);
    }
    sqlite3_close(Database);
}

sqlite3_stmt* FSqliteConnection::Prepare(const FSql& Sql, std::string& OutError)
{
    // The name alone is the key. Two statements with one name would both run the text that was
    // prepared first.
    const auto Found = Statements.find(Sql.Name);
    if (Found != Statements.end())
    {
        return Found->second;
    }
    sqlite3_stmt* Statement = nullptr;
    if (sqlite3_prepare_v3(Database, Sql.Text, -1, SQLITE_PREPARE_PERSISTENT, &Statement, nullptr) != SQLITE_OK)
    {
        OutError = std::string("cannot prepare ") + Sql.Name + ": " + sqlite3_errmsg(Database);
        return nullptr;
    }
    Statements.emplace(Sql.Name, Statement);
    return Statement;
}

bool FSqliteConnection::Execute(const FSql& Sql, const std::vector<FSqlParam>& Params, std::vector<FSqlRow>& OutRows,
                                std::string& OutError)
{
    OutRows.clear();
    sqlite3_stmt* Statement = Prepare(Sql, OutError);
    if (!Statement)
    {
        return false;
    }
    // A statement that has been stepped takes no new bindings until it is reset. Clearing sets the
    // slots to NULL, which is how a nullptr parameter, matching no branch below, becomes NULL.
    sqlite3_reset(Statement);
    sqlite3_clear_bindings(Statement);
    for (size_t Index = 0; Index < Params.size(); ++Index)
    {
        // SQLite counts parameters from 1, so Params[0] is ?1.
        const int Slot = static_cast<int>(Index) + 1;
        const FSqlParam& Param = Params[Index];
        if (const int64_t* Int = std::get_if<int64_t>(&Param))
        {
            sqlite3_bind_int64(Statement, Slot, *Int);
        }
        else if (const double* Double = std::get_if<double>(&Param))
        {
            sqlite3_bind_double(Statement, Slot, *Double);
        }
        else if (const std::string* Text = std::get_if<std::string>(&Param))
        {
            // TRANSIENT makes SQLite copy the text.
            sqlite3_bind_text(Statement, Slot, Text->data(), static_cast<int>(Text->size()), SQLITE_TRANSIENT);
        }
    }
    for (;;)
    {
        const int Step = sqlite3_step(Statement);
        if (Step == SQLITE_DONE)
        {
            break;
        }
        if (Step != SQLITE_ROW)
        {
            OutError = std::string(Sql.Name) + ": " + sqlite3_errmsg(Database);
            sqlite3_reset(Statement);
            return false;
        }
        FSqlRow Row;
        const int Count = sqlite3_column_count(Statement);
        for (int Column = 0; Column < Count; ++Column)
        {
            if (sqlite3_column_type(Statement, Column) == SQLITE_NULL)
            {
                Row.Columns.emplace_back();
            }
            else
            {
                // Numbers are converted to text too, 42 to "42". The text is fetched before its
                // byte count, which then belongs to the converted form.
                const unsigned char* Text = sqlite3_column_text(Statement, Column);
                Row.Columns.emplace_back(std::string(reinterpret_cast<const char*>(Text),
                                                     static_cast<size_t>(sqlite3_column_bytes(Statement, Column))));
            }
        }
        OutRows.push_back(std::move(Row));
    }
    // Ends the statement's read at once; left unreset, it could hold its lock until the next use.
    sqlite3_reset(Statement);
    return true;
}

bool FSqliteConnection::ExecuteScript(const std::string& Sql, std::string& OutError)
{
    char* Message = nullptr;
    if (sqlite3_exec(Database, Sql.c_str(), nullptr, nullptr, &Message) != SQLITE_OK)
    {
        OutError = Message ? Message : sqlite3_errmsg(Database);
        sqlite3_free(Message);
        return false;
    }
    return true;
}
