// FPostgresResult: the answer to one statement, owning libpq's result. Rows and columns are read as
// text; an error carries the server's message, or libpq's when the server never answered.
//
//   FPostgresResult Result = Connection.Execute("SELECT played FROM t WHERE k = $1", {Key});
//   if (Result.IsOk() && Result.NumRows() == 1) { Played = Result.GetInt64(0, 0); }
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

struct pg_result;

class FPostgresResult
{
public:
    // A failure that never reached a server (no connection).
    static FPostgresResult Failure(const FString& Message);
    explicit FPostgresResult(pg_result* InResult, const FString& ConnectionError);
    FPostgresResult(FPostgresResult&& Other) noexcept;
    FPostgresResult& operator=(FPostgresResult&&) = delete;
    FPostgresResult(const FPostgresResult&) = delete;
    ~FPostgresResult();

    // The statement ran to completion (with or without rows).
    bool IsOk() const;
    int32 NumRows() const;
    bool IsNull(int32 Row, int32 Column) const;
    // The column's text ("" for null); Row and Column must be in range.
    const char* GetText(int32 Row, int32 Column) const;
    int64 GetInt64(int32 Row, int32 Column) const;
    // Read as the server writes float8 ("12.5", "1e+300", "NaN", "-Infinity"), whatever the process
    // locale; 0 when the cell is null or holds no number.
    double GetDouble(int32 Row, int32 Column) const;
    // The server's message on one line, or libpq's when the server never answered.
    const FString& GetError() const { return Error; }

private:
    FPostgresResult() = default;

    pg_result* Result = nullptr;
    FString Error;
};
