#include "Store/Postgres/PostgresConnection.h"

#include "Misc/AssertionMacros.h"
#include "Store/Postgres/PostgresConnectionString.h"
#include "Store/Postgres/PostgresMessage.h"

#include <cerrno>
#include <cstring>
#include <libpq-fe.h>
#include <poll.h>
#include <string>

namespace
{
// How long one wait on the socket lasts before the deadline and the abort flag are looked at again.
constexpr int WaitSliceMilliseconds = 50;

std::string HostOf(const pg_conn* Connection)
{
    const char* Host = PQhost(Connection);
    const char* Port = PQport(Connection);
    return std::string(Host ? Host : "") + ":" + (Port ? Port : "");
}
} // namespace

FPostgresConnection::~FPostgresConnection()
{
    Close();
}

bool FPostgresConnection::Open(const FPostgresConnectionString& Target)
{
    Close();
    if (!Target.IsValid())
    {
        ClosedError = Target.GetError();
        return false;
    }
    if (IsAborted())
    {
        ClosedError = TEXT("aborted before connecting");
        return false;
    }
    Connection = PQconnectStartParams(Target.GetKeywords(), Target.GetValues(), 0);
    if (!Connection)
    {
        ClosedError = TEXT("out of memory");
        return false;
    }
    // libpq enforces connect_timeout only when it waits itself; here the wait is ours. Like libpq,
    // each host of a multi-host string has the whole timeout.
    const double TimeoutSeconds = Target.GetConnectTimeoutSeconds();
    const auto HostDeadline = [TimeoutSeconds] {
        return TimeoutSeconds > 0.0
                   ? FClock::now() +
                         std::chrono::duration_cast<FClock::duration>(std::chrono::duration<double>(TimeoutSeconds))
                   : FClock::time_point::max();
    };
    FClock::time_point Deadline = HostDeadline();
    std::string Host = HostOf(Connection);
    // As libpq asks: the first wait is for writing.
    PostgresPollingStatusType Polling =
        PQstatus(Connection) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (Polling != PGRES_POLLING_OK)
    {
        if (Polling == PGRES_POLLING_FAILED)
        {
            ClosedError = PostgresMessageLine(PQerrorMessage(Connection));
            PQfinish(Connection);
            Connection = nullptr;
            return false;
        }
        const EWait Outcome = WaitForSocket(Polling == PGRES_POLLING_READING ? POLLIN : POLLOUT, Deadline);
        if (Outcome != EWait::Ready)
        {
            ClosedError = TEXT("could not connect: ") + GiveUp(Outcome, TimeoutSeconds);
            return false;
        }
        Polling = PQconnectPoll(Connection);
        const std::string NextHost = HostOf(Connection);
        if (NextHost != Host)
        {
            Host = NextHost;
            Deadline = HostDeadline();
        }
    }
    // libpq never blocks from here on: a full socket buffer makes it answer "not yet", and the
    // waits above decide how long to try again.
    if (PQsetnonblocking(Connection, 1) != 0)
    {
        ClosedError = PostgresMessageLine(PQerrorMessage(Connection));
        Close();
        return false;
    }
    // libpq prints the server's notices ("already exists, skipping") to stderr: not for a game's terminal.
    PQsetNoticeProcessor(
        Connection, [](void*, const char*) {}, nullptr);
    ClosedError.Empty();
    return true;
}

void FPostgresConnection::Close()
{
    // Non-blocking, so the goodbye libpq sends cannot hang on a server that reads nothing.
    PQfinish(Connection);
    Connection = nullptr;
    PreparedNames.Reset();
}

bool FPostgresConnection::IsPrepared(const char* Name) const
{
    for (const char* Prepared : PreparedNames)
    {
        if (std::strcmp(Prepared, Name) == 0)
        {
            return true;
        }
    }
    return false;
}

bool FPostgresConnection::IsOpen() const
{
    return Connection && PQstatus(Connection) == CONNECTION_OK;
}

void FPostgresConnection::SetStatementDeadline(double Seconds)
{
    checkf(Seconds > 0.0, "FPostgresConnection: a statement deadline must be above 0 s (%g given)", Seconds);
    StatementDeadlineSeconds = Seconds;
}

FString FPostgresConnection::GetError() const
{
    return Connection ? PostgresMessageLine(PQerrorMessage(Connection)) : ClosedError;
}

bool FPostgresConnection::IsAborted() const
{
    return AbortFlag && AbortFlag->load(std::memory_order_acquire);
}

FPostgresConnection::FClock::time_point FPostgresConnection::StatementDeadline() const
{
    return FClock::now() +
           std::chrono::duration_cast<FClock::duration>(std::chrono::duration<double>(StatementDeadlineSeconds));
}

FPostgresConnection::EWait FPostgresConnection::WaitForSocket(short Events, FClock::time_point Deadline) const
{
    for (;;)
    {
        if (IsAborted())
        {
            return EWait::Aborted;
        }
        const FClock::time_point Now = FClock::now();
        if (Now >= Deadline)
        {
            return EWait::TimedOut;
        }
        const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - Now).count();
        pollfd Socket = {PQsocket(Connection), Events, 0};
        if (Socket.fd < 0)
        {
            return EWait::Broken;
        }
        const int Ready =
            poll(&Socket, 1, Left < WaitSliceMilliseconds ? static_cast<int>(Left) : WaitSliceMilliseconds);
        if (Ready > 0)
        {
            // Errors and hang-ups too: libpq reads them off the socket and says what happened.
            return EWait::Ready;
        }
        if (Ready < 0 && errno != EINTR)
        {
            return EWait::Broken;
        }
    }
}

FPostgresConnection::EWait FPostgresConnection::Flush(FClock::time_point Deadline)
{
    for (;;)
    {
        const int Flushed = PQflush(Connection);
        if (Flushed == 0)
        {
            return EWait::Ready;
        }
        if (Flushed < 0)
        {
            return EWait::Broken;
        }
        // The server may stop reading until its answers are read: both directions are served.
        const EWait Outcome = WaitForSocket(POLLIN | POLLOUT, Deadline);
        if (Outcome != EWait::Ready)
        {
            return Outcome;
        }
        if (!PQconsumeInput(Connection))
        {
            return EWait::Broken;
        }
    }
}

FPostgresConnection::EWait FPostgresConnection::AwaitResult(FClock::time_point Deadline)
{
    for (;;)
    {
        if (!PQconsumeInput(Connection))
        {
            return EWait::Broken;
        }
        if (!PQisBusy(Connection))
        {
            return EWait::Ready;
        }
        const EWait Outcome = WaitForSocket(POLLIN, Deadline);
        if (Outcome != EWait::Ready)
        {
            return Outcome;
        }
    }
}

FString FPostgresConnection::GiveUp(EWait Outcome, double Seconds)
{
    FString Reason;
    switch (Outcome)
    {
    case EWait::TimedOut:
        Reason = FString::Printf(TEXT("timed out after %g s"), Seconds);
        break;
    case EWait::Aborted:
        Reason = TEXT("aborted");
        break;
    case EWait::Broken:
    case EWait::Ready:
        Reason = GetError();
        if (Reason.IsEmpty())
        {
            Reason = TEXT("the connection broke");
        }
        break;
    }
    Close();
    ClosedError = Reason + TEXT(" (the connection is closed)");
    return Reason;
}

FPostgresResult FPostgresConnection::Execute(const char* Sql, std::initializer_list<const char*> Parameters)
{
    return Run(Sql, static_cast<int>(Parameters.size()), Parameters.begin(), StatementDeadline(),
               StatementDeadlineSeconds);
}

FPostgresResult FPostgresConnection::Run(const char* Sql, int NumParameters, const char* const* Parameters,
                                         FClock::time_point Deadline, double DeadlineSeconds)
{
    if (!IsOpen())
    {
        return FPostgresResult::Failure(Connection ? GetError() : FString(TEXT("not connected")));
    }
    if (IsAborted())
    {
        return FPostgresResult::Failure(TEXT("aborted before the statement was sent"));
    }
    if (!PQsendQueryParams(Connection, Sql, NumParameters, nullptr, Parameters, nullptr, nullptr, 0))
    {
        return FPostgresResult::Failure(GetError());
    }
    EWait Outcome = Flush(Deadline);
    PGresult* Answer = nullptr;
    while (Outcome == EWait::Ready)
    {
        Outcome = AwaitResult(Deadline);
        PGresult* Next = Outcome == EWait::Ready ? PQgetResult(Connection) : nullptr;
        if (!Next)
        {
            break;
        }
        // One statement has one result; anything after it is not the caller's.
        if (Answer)
        {
            PQclear(Next);
        }
        else
        {
            Answer = Next;
        }
    }
    // A server that answered and then closed (terminated, shut down) said why in its answer.
    if (Outcome == EWait::Ready || (Outcome == EWait::Broken && Answer))
    {
        return FPostgresResult(Answer, GetError());
    }
    PQclear(Answer);
    return FPostgresResult::Failure(GiveUp(Outcome, DeadlineSeconds));
}

FPostgresTransactionResult FPostgresConnection::ExecuteTransaction(const TArray<FPostgresStatement>& Statements)
{
    return RunTransaction(Statements.GetData(), Statements.Num());
}

FPostgresTransactionResult FPostgresConnection::ExecuteTransaction(std::initializer_list<FPostgresStatement> Statements)
{
    return RunTransaction(Statements.begin(), static_cast<int32>(Statements.size()));
}

FPostgresTransactionResult FPostgresConnection::RunTransaction(const FPostgresStatement* Statements,
                                                               int32 NumStatements)
{
    FPostgresTransactionResult Answer;
    if (!IsOpen())
    {
        Answer.Error = Connection ? GetError() : FString(TEXT("not connected"));
        return Answer;
    }
    if (IsAborted())
    {
        Answer.Error = TEXT("aborted before the transaction was sent");
        return Answer;
    }
    const FClock::time_point Deadline = StatementDeadline();
    // Gives up on the connection; a statement that failed before keeps its error as the first.
    const auto Fail = [this, &Answer](EWait Outcome) {
        const FString Reason = GiveUp(Outcome, StatementDeadlineSeconds);
        if (Answer.Error.IsEmpty())
        {
            Answer.Error = Reason;
            Answer.FailedStatement = INDEX_NONE;
        }
        Answer.Results.Empty();
        return std::move(Answer);
    };

    // Queued, not sent: the pipeline goes out as a whole at the sync. Statements to prepare go first,
    // outside the transaction.
    bool bQueued = PQenterPipelineMode(Connection) == 1;
    TArray<const char*> Preparing;
    for (int32 Index = 0; bQueued && Index < NumStatements; ++Index)
    {
        const FPostgresStatement& Statement = Statements[Index];
        bool bPreparing = false;
        for (const char* Name : Preparing)
        {
            bPreparing |= Statement.PreparedName && std::strcmp(Name, Statement.PreparedName) == 0;
        }
        if (Statement.PreparedName && !bPreparing && !IsPrepared(Statement.PreparedName))
        {
            Preparing.Add(Statement.PreparedName);
            bQueued = PQsendPrepare(Connection, Statement.PreparedName, Statement.Sql, Statement.Parameters.Num(),
                                    nullptr) == 1;
        }
    }
    bQueued = bQueued && PQsendQueryParams(Connection, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    for (int32 Index = 0; bQueued && Index < NumStatements; ++Index)
    {
        const FPostgresStatement& Statement = Statements[Index];
        bQueued = Statement.PreparedName
                      ? PQsendQueryPrepared(Connection, Statement.PreparedName, Statement.Parameters.Num(),
                                            Statement.Parameters.GetData(), nullptr, nullptr, 0) == 1
                      : PQsendQueryParams(Connection, Statement.Sql, Statement.Parameters.Num(), nullptr,
                                          Statement.Parameters.GetData(), nullptr, nullptr, 0) == 1;
    }
    bQueued = bQueued && PQsendQueryParams(Connection, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
              PQpipelineSync(Connection) == 1;
    if (!bQueued)
    {
        // Nothing reached the server's COMMIT: closing leaves nothing committed.
        return Fail(EWait::Broken);
    }
    EWait Outcome = Flush(Deadline);
    if (Outcome != EWait::Ready)
    {
        return Fail(Outcome);
    }

    // The preparations, each a result and a null; a failed one fails what follows in the pipeline.
    for (const char* Name : Preparing)
    {
        Outcome = AwaitResult(Deadline);
        PGresult* Result = Outcome == EWait::Ready ? PQgetResult(Connection) : nullptr;
        if (!Result)
        {
            return Fail(Outcome == EWait::Ready ? EWait::Broken : Outcome);
        }
        const FPostgresResult Prepared(Result, GetError());
        if (Prepared.IsOk())
        {
            PreparedNames.Add(Name);
        }
        else if (Answer.Error.IsEmpty())
        {
            Answer.Error = Prepared.GetError().IsEmpty() ? FString(TEXT("a statement did not prepare"))
                                                         : Prepared.GetError();
        }
        Outcome = AwaitResult(Deadline);
        PGresult* End = Outcome == EWait::Ready ? PQgetResult(Connection) : nullptr;
        if (Outcome != EWait::Ready || End)
        {
            PQclear(End);
            return Fail(Outcome == EWait::Ready ? EWait::Broken : Outcome);
        }
    }
    // BEGIN, the statements, COMMIT: one result each, then a null that ends the query's results.
    // After a failure the server skips the rest, whose results say "aborted".
    for (int32 Query = 0; Query < NumStatements + 2; ++Query)
    {
        Outcome = AwaitResult(Deadline);
        PGresult* Result = Outcome == EWait::Ready ? PQgetResult(Connection) : nullptr;
        if (!Result)
        {
            return Fail(Outcome == EWait::Ready ? EWait::Broken : Outcome);
        }
        const bool bStatement = Query > 0 && Query <= NumStatements;
        const bool bCommit = Query == NumStatements + 1;
        if (Answer.Error.IsEmpty() && PQresultStatus(Result) != PGRES_PIPELINE_ABORTED)
        {
            // A COMMIT that finds the transaction failed answers "ROLLBACK" and no error.
            const bool bRolledBack = bCommit && std::strcmp(PQcmdStatus(Result), "COMMIT") != 0;
            FPostgresResult Taken(Result, GetError());
            Result = nullptr;
            if (!Taken.IsOk())
            {
                // Never empty: an empty error would read as none.
                Answer.Error = Taken.GetError().IsEmpty() ? FString(TEXT("the statement failed")) : Taken.GetError();
                Answer.FailedStatement = bStatement ? Query - 1 : INDEX_NONE;
            }
            else if (bRolledBack)
            {
                Answer.Error = TEXT("the server rolled the transaction back at its COMMIT");
            }
            else if (bStatement)
            {
                Answer.Results.Add(std::move(Taken));
            }
        }
        PQclear(Result);
        Outcome = AwaitResult(Deadline);
        PGresult* End = Outcome == EWait::Ready ? PQgetResult(Connection) : nullptr;
        if (Outcome != EWait::Ready || End)
        {
            PQclear(End);
            return Fail(Outcome == EWait::Ready ? EWait::Broken : Outcome);
        }
    }
    Outcome = AwaitResult(Deadline);
    PGresult* Sync = Outcome == EWait::Ready ? PQgetResult(Connection) : nullptr;
    const bool bSynced = Sync && PQresultStatus(Sync) == PGRES_PIPELINE_SYNC;
    PQclear(Sync);
    if (!bSynced || PQexitPipelineMode(Connection) != 1)
    {
        return Fail(Outcome == EWait::Ready ? EWait::Broken : Outcome);
    }

    // A failure inside BEGIN ... COMMIT leaves the server in a failed transaction until it hears a
    // ROLLBACK, which has what is left of the deadline.
    if (PQtransactionStatus(Connection) != PQTRANS_IDLE)
    {
        if (Answer.Error.IsEmpty())
        {
            Answer.Error = TEXT("the transaction did not end at its COMMIT");
        }
        const FPostgresResult RolledBack = Run("ROLLBACK", 0, nullptr, Deadline, StatementDeadlineSeconds);
        if (!RolledBack.IsOk() && IsOpen())
        {
            Close();
        }
    }
    if (!Answer.Error.IsEmpty())
    {
        Answer.Results.Empty();
        return Answer;
    }
    Answer.bCommitted = true;
    return Answer;
}
