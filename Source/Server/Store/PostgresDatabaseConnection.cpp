/*
 * Runs the store's statements on one libpq connection that the object owns from Open until its
 * destructor. Execute prepares a statement on first use, sends the parameters as text and copies
 * the result into rows of optional strings. ExecuteScript sends plain SQL with no parameters.
 * Failures come back as false or null with a message, and each result is cleared on every return
 * path once its message or values have been copied.
 */
#include "Store/PostgresDatabaseConnection.h"

#include "Store/Postgres/PostgresConnectionString.h"

#include <libpq-fe.h>

#include <charconv>

namespace
{
// Result may be null, as when connecting fails; the connection's own message then serves.
std::string ErrorOf(const PGresult* Result, pg_conn* Connection)
{
    // The primary message only: the detail may quote a row's values.
    const char* Primary = Result ? PQresultErrorField(Result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string Message = Primary ? Primary : PQerrorMessage(Connection);
    // libpq ends its messages with a newline, which would break up the text they are put into.
    while (!Message.empty() && (Message.back() == '\n' || Message.back() == ' '))
    {
        Message.pop_back();
    }
    return Message;
}

// Not for null: std::get at the end would throw, so Execute sorts nulls out first.
std::string ParamText(const FSqlParam& Param)
{
    if (const int64_t* Int = std::get_if<int64_t>(&Param))
    {
        return std::to_string(*Int);
    }
    if (const double* Double = std::get_if<double>(&Param))
    {
        char Buffer[32];
        // Writes the shortest text that reads back as the same double, whatever the locale; 32
        // characters are enough for any value.
        const auto Written = std::to_chars(Buffer, Buffer + sizeof(Buffer), *Double);
        return std::string(Buffer, Written.ptr);
    }
    return std::get<std::string>(Param);
}
} // namespace

// Turns "?12" into "$12". Each question mark is replaced, even inside a quoted literal, so
// statements can't use one for anything else.
std::string PostgresPlaceholders(const char* Text)
{
    std::string Converted(Text);
    for (char& Character : Converted)
    {
        if (Character == '?')
        {
            Character = '$';
        }
    }
    return Converted;
}

std::unique_ptr<FPostgresDatabaseConnection> FPostgresDatabaseConnection::Open(const FPostgresConnectionString& Target,
                                                                               std::string& OutError)
{
    const std::string Masked = Target.GetMasked().ToUtf8().Get();
    if (!Target.IsValid())
    {
        OutError = std::string("PostgreSQL connection string unreadable: ") + Target.GetError().ToUtf8().Get();
        return nullptr;
    }
    pg_conn* Connection = PQconnectdbParams(Target.GetKeywords(), Target.GetValues(), 0);
    if (!Connection || PQstatus(Connection) != CONNECTION_OK)
    {
        OutError = "cannot connect to PostgreSQL (" + Masked + "): " + ErrorOf(nullptr, Connection);
        // A failed connection object still has to be freed, but only after ErrorOf has read its
        // message. PQfinish accepts null.
        PQfinish(Connection);
        return nullptr;
    }
    return std::unique_ptr<FPostgresDatabaseConnection>(new FPostgresDatabaseConnection(Connection));
}

FPostgresDatabaseConnection::~FPostgresDatabaseConnection()
{
    PQfinish(Connection);
}

bool FPostgresDatabaseConnection::IsHealthy() const
{
    return PQstatus(Connection) == CONNECTION_OK;
}

bool FPostgresDatabaseConnection::Execute(const FSql& Sql, const std::vector<FSqlParam>& Params,
                                          std::vector<FSqlRow>& OutRows, std::string& OutError)
{
    OutRows.clear();
    // Statements are remembered by name alone: a second text under a name already used would run
    // the first one.
    if (!Prepared.count(Sql.Name))
    {
        PGresult* Result = PQprepare(Connection, Sql.Name, PostgresPlaceholders(Sql.Text).c_str(), 0, nullptr);
        const bool bPrepared = PQresultStatus(Result) == PGRES_COMMAND_OK;
        if (!bPrepared)
        {
            OutError = std::string("cannot prepare ") + Sql.Name + ": " + ErrorOf(Result, Connection);
        }
        PQclear(Result);
        if (!bPrepared)
        {
            return false;
        }
        Prepared.insert(Sql.Name);
    }
    std::vector<std::string> Texts;
    std::vector<const char*> Values;
    // Values points into these strings. Without the reserve, a growing vector would move them and
    // leave the earlier pointers dangling.
    Texts.reserve(Params.size());
    for (const FSqlParam& Param : Params)
    {
        const bool bNull = std::holds_alternative<std::nullptr_t>(Param);
        Texts.push_back(bNull ? std::string() : ParamText(Param));
        // A null pointer is sent as SQL NULL, while an empty string stays an empty string.
        Values.push_back(bNull ? nullptr : Texts.back().c_str());
    }
    // With no formats given and a result format of 0, both parameters and columns travel as text,
    // which is what FSqlRow holds.
    PGresult* Result =
        PQexecPrepared(Connection, Sql.Name, static_cast<int>(Values.size()), Values.data(), nullptr, nullptr, 0);
    const ExecStatusType Status = PQresultStatus(Result);
    if (Status != PGRES_COMMAND_OK && Status != PGRES_TUPLES_OK)
    {
        OutError = std::string(Sql.Name) + ": " + ErrorOf(Result, Connection);
        PQclear(Result);
        return false;
    }
    const int NumRows = PQntuples(Result);
    const int NumColumns = PQnfields(Result);
    for (int RowIndex = 0; RowIndex < NumRows; ++RowIndex)
    {
        FSqlRow Row;
        for (int Column = 0; Column < NumColumns; ++Column)
        {
            // PQgetvalue returns an empty string for NULL as well, so only this check keeps the
            // two apart.
            if (PQgetisnull(Result, RowIndex, Column))
            {
                Row.Columns.emplace_back();
            }
            else
            {
                Row.Columns.emplace_back(std::string(PQgetvalue(Result, RowIndex, Column),
                                                     static_cast<size_t>(PQgetlength(Result, RowIndex, Column))));
            }
        }
        OutRows.push_back(std::move(Row));
    }
    PQclear(Result);
    return true;
}

bool FPostgresDatabaseConnection::ExecuteScript(const std::string& Sql, std::string& OutError)
{
    // PQexec accepts several statements in one string, stops at the first that fails and returns
    // only the last result.
    PGresult* Result = PQexec(Connection, Sql.c_str());
    const ExecStatusType Status = PQresultStatus(Result);
    const bool bOk = Status == PGRES_COMMAND_OK || Status == PGRES_TUPLES_OK;
    if (!bOk)
    {
        OutError = ErrorOf(Result, Connection);
    }
    PQclear(Result);
    return bOk;
}
