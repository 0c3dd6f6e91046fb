#include "Store/Postgres/PostgresFlushStatement.h"

#include "Store/Postgres/PostgresConnection.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace
{
// Claim takes the sequence only when it is above the session's last one; the rows are joined to it,
// so a claim that takes nothing writes nothing. Rows go in key order, so two processes flushing the
// same users lock their rows in the same order and cannot deadlock.
const char* const FlushSql =
    "WITH Claim AS ("
    " INSERT INTO ledger_flushes AS F (session_id, sequence) VALUES ($1, $2::bigint)"
    " ON CONFLICT (session_id) DO UPDATE SET sequence = EXCLUDED.sequence, recorded_at = now()"
    " WHERE F.sequence < EXCLUDED.sequence"
    " RETURNING 1),"
    " Added AS ("
    " INSERT INTO ledger_days AS D (user_key, day, played_seconds, bonus_minutes)"
    " SELECT R.user_key, R.day, sum(R.played), sum(R.bonus)"
    " FROM Claim, unnest($3::text[], $4::text[], $5::float8[], $6::integer[]) AS R(user_key, day, played, bonus)"
    " GROUP BY R.user_key, R.day ORDER BY R.user_key, R.day"
    " ON CONFLICT (user_key, day) DO UPDATE SET played_seconds = D.played_seconds + EXCLUDED.played_seconds,"
    " bonus_minutes = D.bonus_minutes + EXCLUDED.bonus_minutes"
    " RETURNING 1),"
    " Settled AS ("
    " INSERT INTO ledger_users AS U (user_key, budget_minutes, limited)"
    " SELECT DISTINCT ON (S.user_key) S.user_key, S.budget, S.limited"
    " FROM Claim, unnest($7::text[], $8::integer[], $9::boolean[]) WITH ORDINALITY AS S(user_key, budget, limited, n)"
    " ORDER BY S.user_key, S.n DESC"
    " ON CONFLICT (user_key) DO UPDATE SET budget_minutes = EXCLUDED.budget_minutes, limited = EXCLUDED.limited"
    " RETURNING 1)"
    " SELECT (SELECT count(*) FROM Claim), (SELECT count(*) FROM Added), (SELECT count(*) FROM Settled)";
} // namespace

FPostgresFlushStatement::FPostgresFlushStatement(const char* InSessionId, int64 InSequence)
    : SessionId(InSessionId, static_cast<int32>(std::strlen(InSessionId)))
{
    std::snprintf(Sequence, sizeof(Sequence), "%" PRId64, static_cast<int64_t>(InSequence));
}

void FPostgresFlushStatement::AddDay(const char* UserKey, const char* Day, double InPlayedSeconds, int32 InBonusMinutes)
{
    UserKeys.AddText(UserKey);
    Days.AddText(Day);
    PlayedSeconds.AddNumber(InPlayedSeconds);
    BonusMinutes.AddInteger(InBonusMinutes);
}

void FPostgresFlushStatement::AddSettings(const char* UserKey, const int32* BudgetMinutes, bool bLimited)
{
    SettingsKeys.AddText(UserKey);
    if (BudgetMinutes)
    {
        Budgets.AddInteger(*BudgetMinutes);
    }
    else
    {
        Budgets.AddNull();
    }
    Limited.AddBool(bLimited);
}

EPostgresFlushResult FPostgresFlushStatement::Execute(FPostgresConnection& Connection, FString& OutError)
{
    const FPostgresResult Result =
        Connection.Execute(FlushSql, {SessionId.Get(), Sequence, UserKeys.Get(), Days.Get(), PlayedSeconds.Get(),
                                      BonusMinutes.Get(), SettingsKeys.Get(), Budgets.Get(), Limited.Get()});
    if (!Result.IsOk())
    {
        OutError = Result.GetError();
        return EPostgresFlushResult::Failed;
    }
    return Result.GetInt64(0, 0) == 1 ? EPostgresFlushResult::Applied : EPostgresFlushResult::AlreadyApplied;
}
