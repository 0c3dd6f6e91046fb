// FPostgresLink: the writer thread's way to the server. It opens the connection when a statement
// needs one, installs the schema on each new connection, and after any failure lets no attempt
// through until the backoff has passed, so a lost server costs one attempt per backoff step and never
// a busy loop. Times are monotonic seconds passed in by the caller.
//
//   FString Error;
//   if (FPostgresConnection* Connection = Link.Acquire(Now, Error)) {
//       if (Statement.Execute(*Connection, Error) == EPostgresFlushResult::Failed) Link.Failed(Now);
//       else Link.Succeeded();
//   }
#pragma once

#include "Store/Postgres/PostgresBackoff.h"
#include "Store/Postgres/PostgresConnection.h"
#include "Store/Postgres/PostgresConnectionString.h"

class FPostgresLink
{
public:
    explicit FPostgresLink(const FString& ConnectionString);

    // An open connection with the schema in place, or null: while the backoff runs (OutError
    // untouched), or when opening or installing failed (OutError holds the server's message).
    FPostgresConnection* Acquire(double Now, FString& OutError);
    // A statement on the acquired connection failed; a broken connection is closed.
    void Failed(double Now);
    void Succeeded();

    // Passed to the connection, which keeps them across every Open: the flag ends any wait of
    // Acquire's connect and schema install as well as of the caller's statements.
    void SetAbortFlag(const std::atomic<bool>* Flag) { Connection.SetAbortFlag(Flag); }
    void SetStatementDeadline(double Seconds) { Connection.SetStatementDeadline(Seconds); }

    bool IsOpen() const { return Connection.IsOpen(); }
    // The backoff and the sequence of statements are not reset: only the connection goes.
    void Close() { Connection.Close(); }

    const FPostgresConnectionString& GetTarget() const { return Target; }
    double GetSecondsUntilDue(double Now) const { return Backoff.GetSecondsUntilDue(Now); }

private:
    FPostgresConnectionString Target;
    FPostgresConnection Connection;
    FPostgresBackoff Backoff;
};
