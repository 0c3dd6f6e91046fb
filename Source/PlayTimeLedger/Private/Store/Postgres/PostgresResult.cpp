/*
 * Owns one libpq result and reads its cells as text, converted to numbers on request. The
 * constructor settles the error text once, while IsOk asks the result's status on each call. The
 * cell readers all go through IsNull and its range check. A failed or moved-from result counts as
 * having no rows, so no cell of it is in range.
 */
#include "Store/Postgres/PostgresResult.h"

#include "Misc/AssertionMacros.h"
#include "Store/Postgres/PostgresMessage.h"
#include "Strings/StrictValueParse.h"

#include <libpq-fe.h>
#include <limits>
#include <string_view>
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
    // Null when there is no result or it lacks this field; the connection's message then stands
    // in.
    const char* Primary = Result ? PQresultErrorField(Result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    Error = Primary ? PostgresMessageLine(Primary) : ConnectionError;
}

// Other is left without a result, so only one destructor clears it, and Other then reports not ok.
FPostgresResult::FPostgresResult(FPostgresResult&& Other) noexcept
    : Result(std::exchange(Other.Result, nullptr)), Error(std::move(Other.Error))
{}

FPostgresResult::~FPostgresResult()
{
    // PQclear accepts null, which a moved-from object holds.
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
    // The text belongs to the libpq result, so the pointer must not outlive the object that owns
    // it.
    return IsNull(Row, Column) ? "" : PQgetvalue(Result, Row, Column);
}

int64 FPostgresResult::GetInt64(int32 Row, int32 Column) const
{
    int64 Value = 0;
    FStrictValueParse::Int64(GetText(Row, Column), std::numeric_limits<int64>::min(), std::numeric_limits<int64>::max(),
                             Value);
    return Value;
}

double FPostgresResult::GetDouble(int32 Row, int32 Column) const
{
    // float8 spells its values beyond the finite ones as words, which no number reader takes.
    static const struct
    {
        std::string_view Word;
        double Value;
    } Words[] = {
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
        {"Infinity", std::numeric_limits<double>::infinity()},
        {"-Infinity", -std::numeric_limits<double>::infinity()},
    };
    const std::string_view Text = GetText(Row, Column);
    for (const auto& Word : Words)
    {
        if (Text == Word.Word)
        {
            return Word.Value;
        }
    }
    // These bounds admit only finite values, so the words had to be matched first; a null cell
    // arrives here as "".
    double Value = 0.0;
    FStrictValueParse::Double(Text, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(), Value);
    return Value;
}
