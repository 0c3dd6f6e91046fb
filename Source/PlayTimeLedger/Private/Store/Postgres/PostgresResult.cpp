#include "Store/Postgres/PostgresResult.h"

#include "Misc/AssertionMacros.h"
#include "Store/Postgres/PostgresMessage.h"
#include "Strings/StrictValueParse.h"

#include <cstdlib>
#include <libpq-fe.h>
#include <utility>

FPostgresResult FPostgresResult::Failure(const FString& Message)
{
    FPostgresResult Answer;
    Answer.Error = Message;
    return Answer;
}

FPostgresResult::FPostgresResult(pg_result* InResult, const FString& ConnectionError) : Result(InResult)
{
    if (IsOk())
    {
        return;
    }
    const char* Primary = Result ? PQresultErrorField(Result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    Error = Primary ? PostgresMessageLine(Primary) : ConnectionError;
}

FPostgresResult::FPostgresResult(FPostgresResult&& Other) noexcept
    : Result(std::exchange(Other.Result, nullptr)), Error(std::move(Other.Error))
{}

FPostgresResult::~FPostgresResult()
{
    PQclear(Result);
}

bool FPostgresResult::IsOk() const
{
    const ExecStatusType Status = Result ? PQresultStatus(Result) : PGRES_FATAL_ERROR;
    return Status == PGRES_COMMAND_OK || Status == PGRES_TUPLES_OK;
}

int32 FPostgresResult::NumRows() const
{
    return IsOk() ? PQntuples(Result) : 0;
}

bool FPostgresResult::IsNull(int32 Row, int32 Column) const
{
    checkf(Row >= 0 && Row < NumRows() && Column >= 0 && Column < PQnfields(Result),
           "FPostgresResult cell (%d, %d) out of range", Row, Column);
    return PQgetisnull(Result, Row, Column) != 0;
}

const char* FPostgresResult::GetText(int32 Row, int32 Column) const
{
    return IsNull(Row, Column) ? "" : PQgetvalue(Result, Row, Column);
}

int64 FPostgresResult::GetInt64(int32 Row, int32 Column) const
{
    return std::strtoll(GetText(Row, Column), nullptr, 10);
}

double FPostgresResult::GetDouble(int32 Row, int32 Column) const
{
    double Value = 0.0;
    if (!IsNull(Row, Column))
    {
        FStrictValueParse::Double(FString::FromUtf8(GetText(Row, Column)), Value);
    }
    return Value;
}
