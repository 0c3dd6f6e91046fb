// FPostgresConnection: one libpq connection, owned and used by one thread (the ledger's writer).
// Every statement goes out with bound parameters; no caller text ever becomes SQL.
//
//   FPostgresConnection Connection;
//   Connection.SetAbortFlag(&bStopping);   // another thread sets it to end any wait
//   if (!Connection.Open(Target)) { Warn(Connection.GetError()); }
//   FPostgresResult Result = Connection.Execute("SELECT $1::bigint + 1", {"41"});
//   FPostgresTransactionResult Done = Connection.ExecuteTransaction({{InsertSql, {Key}}, {UpdateSql, {Key}}});
//
// No call waits without end, however the server behaves: libpq never blocks here, and each wait
// polls the socket in slices of 50 ms. Open gives up after the string's connect_timeout (for each of
// its hosts in turn), a statement or transaction after the statement deadline (10 s unless set), and
// either within one slice of the abort flag being set. Giving up closes the connection, whose server
// may still be running the statement: IsOpen() is then false and the caller opens again later. A
// statement that fails because the connection broke leaves IsOpen() false as well.
//
// Not covered by the deadline: resolving a host name, which libpq does itself and blocks on (a
// numeric hostaddr or a Unix socket needs none).
#pragma once

#include "Containers/Array.h"
#include "Store/Postgres/PostgresResult.h"

#include <atomic>
#include <chrono>
#include <initializer_list>

struct pg_conn;
class FPostgresConnectionString;

// One statement of a transaction: the SQL and its parameters (UTF-8 text, null for SQL NULL), which
// go to the server apart from the SQL. The pointers must stay valid until the call returns.
struct FPostgresStatement
{
    const char* Sql = nullptr;
    TArray<const char*> Parameters;
    // Set (a constant of the caller's, one per SQL text): the server parses and plans the statement
    // once per connection, prepared under this name with the transaction that first runs it.
    const char* PreparedName = nullptr;
};

// The answer to ExecuteTransaction: committed with one result per statement, in order, or nothing
// committed and the first error.
class FPostgresTransactionResult
{
public:
    bool IsOk() const { return bCommitted; }
    // The first error: the server's message, libpq's, or why the wait gave up. Empty when committed.
    const FString& GetError() const { return Error; }
    // The index of the statement that failed; INDEX_NONE when it was no statement of the caller's
    // (BEGIN, COMMIT, the connection, the deadline, the abort flag) or nothing failed.
    int32 GetFailedStatement() const { return FailedStatement; }
    // One per statement when committed; none otherwise.
    int32 NumResults() const { return Results.Num(); }
    const FPostgresResult& GetResult(int32 Index) const { return Results[Index]; }

private:
    friend class FPostgresConnection;

    bool bCommitted = false;
    FString Error;
    int32 FailedStatement = INDEX_NONE;
    TArray<FPostgresResult> Results;
};

class FPostgresConnection
{
public:
    static constexpr double DefaultStatementDeadlineSeconds = 10.0;

    FPostgresConnection() = default;
    ~FPostgresConnection();
    FPostgresConnection(const FPostgresConnection&) = delete;
    FPostgresConnection& operator=(const FPostgresConnection&) = delete;

    // Closes any open connection first. False with GetError() set when the server cannot be reached,
    // refuses (wrong password, missing database), does not finish connecting within the string's
    // connect_timeout ("timed out after 5 s"), or the abort flag is set ("aborted").
    bool Open(const FPostgresConnectionString& Target);
    void Close();
    bool IsOpen() const;

    // How long Execute and ExecuteTransaction wait for the server's whole answer, from the call on;
    // above 0. Kept across Open and Close.
    void SetStatementDeadline(double Seconds);
    double GetStatementDeadline() const { return StatementDeadlineSeconds; }
    // A flag that another thread may set to make the current and every later wait give up within one
    // slice; null for none. The flag must outlive this connection or be unset first. Only read here.
    void SetAbortFlag(const std::atomic<bool>* Flag) { AbortFlag = Flag; }

    // Parameters are UTF-8 text (null for SQL NULL), sent apart from the statement. A failure carries
    // the server's message, libpq's, or why the wait gave up ("timed out after 10 s", "aborted").
    FPostgresResult Execute(const char* Sql, std::initializer_list<const char*> Parameters = {});

    // The statements as one transaction in one round trip: BEGIN, each statement and COMMIT go out
    // together in libpq's pipeline mode, each with its parameters bound. Either all of them commit
    // or none does (after a failure on the server, a ROLLBACK follows in a second round trip). Like
    // any commit whose answer is lost, a connection that breaks or a wait that gives up after the
    // COMMIT went out may leave it committed: what must not be counted twice needs its own guard.
    FPostgresTransactionResult ExecuteTransaction(const TArray<FPostgresStatement>& Statements);
    FPostgresTransactionResult ExecuteTransaction(std::initializer_list<FPostgresStatement> Statements);

    // libpq's last message about the connection, on one line, or why the last wait gave up.
    FString GetError() const;

private:
    using FClock = std::chrono::steady_clock;
    enum class EWait
    {
        Ready,
        TimedOut,
        Aborted,
        Broken,
    };

    bool IsAborted() const;
    // Until the socket is ready for Events (poll's), the deadline passes or the abort flag is set.
    EWait WaitForSocket(short Events, FClock::time_point Deadline) const;
    // Until libpq has sent all it holds.
    EWait Flush(FClock::time_point Deadline);
    // Until PQgetResult answers without blocking.
    EWait AwaitResult(FClock::time_point Deadline);
    // Closes the connection and answers why the wait ended.
    FString GiveUp(EWait Outcome, double Seconds);
    FPostgresResult Run(const char* Sql, int NumParameters, const char* const* Parameters, FClock::time_point Deadline,
                        double DeadlineSeconds);
    FPostgresTransactionResult RunTransaction(const FPostgresStatement* Statements, int32 NumStatements);
    bool IsPrepared(const char* Name) const;
    FClock::time_point StatementDeadline() const;

    pg_conn* Connection = nullptr;
    // Why the connection could not be opened or was closed; shown while there is no connection.
    FString ClosedError;
    double StatementDeadlineSeconds = DefaultStatementDeadlineSeconds;
    const std::atomic<bool>* AbortFlag = nullptr;
    // The statements this connection has prepared; a new connection has none.
    TArray<const char*> PreparedNames;
};
