/*
 * Gathers one batch into parallel PostgreSQL array literals and sends it as a single statement of
 * chained WITH queries, so the text stays the same however many rows there are. AddDay and
 * AddSettings append one element to each array of their group, and unnest pairs those elements
 * again by position on the server. ToStatement binds the arrays in the order in which FlushSql
 * numbers them, so a change to either needs the same change in the other. ReadResult then tells a
 * new flush from a repeated one by the row count of Claim alone. Execute wraps the last two steps
 * in a transaction of its own.
 */
#include "Store/Postgres/PostgresFlushStatement.h"

#include "Store/LedgerSqlText.h"
#include "Store/LedgerWindowRows.h"
#include "Store/Postgres/PostgresConnection.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// The parameters before the settings' own, one per described setting from FirstSettingPlace on.
constexpr int32 FirstSettingPlace = 12;

// Parameters are handed over as strings, so the cast in the SQL decides the element type that
// unnest yields. A setting type without a case here is cast to text[], even where AddSettings
// writes its values as integers.
constexpr const char* ArrayType(const FLedgerSettingField& Field)
{
    switch (Field.Type)
    {
    case ELedgerSettingType::Minutes:
        return "integer[]";
    case ELedgerSettingType::Flag:
        return "boolean[]";
    default:
        return "text[]";
    }
}

// Bonus sums stay within the column's 32 bits (a larger sum would fail the flush for good); reading
// bounds them to a day's minutes anyway. Claim takes the sequence only when it is above the session's last one; the
// rows are joined to it, so a claim that takes nothing writes nothing. Rows go in key order, so two processes flushing
// the same users lock their rows in the same order and cannot deadlock. Prepared once per connection.
constexpr auto FlushSql = MakeLedgerSqlText([](auto Sql) {
    // Claim yields one row or none, so the join without a condition keeps or drops all the rows.
    // With 7 stored for the session, sequence 8 updates the row and is claimed; sending 8 again
    // fails the WHERE and every count is 0. GROUP BY and DISTINCT ON are required, not just tidy:
    // ON CONFLICT DO UPDATE refuses to touch the same row twice in one statement.
    return Sql
        .Append(
            "WITH Claim AS ("
            " INSERT INTO ledger_flushes AS F (session_id, sequence) VALUES ($1, $2::bigint)"
            " ON CONFLICT (session_id) DO UPDATE SET sequence = EXCLUDED.sequence, recorded_at = now()"
            " WHERE F.sequence < EXCLUDED.sequence"
            " RETURNING 1),"
            " Added AS ("
            " INSERT INTO ledger_days AS D (user_key, day, played_seconds, bonus_minutes)"
            " SELECT R.user_key, R.day, sum(R.played), greatest(least(sum(R.bonus), 2147483647), -2147483648)"
            " FROM Claim, unnest($3::text[], $4::text[], $5::float8[], $6::integer[])"
            " AS R(user_key, day, played, bonus)"
            " GROUP BY R.user_key, R.day ORDER BY R.user_key, R.day"
            " ON CONFLICT (user_key, day) DO UPDATE SET played_seconds = D.played_seconds + EXCLUDED.played_seconds,"
            " bonus_minutes = greatest(least(D.bonus_minutes::bigint + EXCLUDED.bonus_minutes, 2147483647), "
            "-2147483648),"
            " changed_at = now()"
            " RETURNING 1),"
            // Each title's share of the same seconds; an empty title keeps none.
            " Titled AS ("
            " INSERT INTO ledger_title_days AS T (user_key, day, title, played_seconds)"
            " SELECT R.user_key, R.day, R.title, sum(R.played)"
            " FROM Claim, unnest($3::text[], $4::text[], $5::float8[], $11::text[])"
            " AS R(user_key, day, played, title)"
            " WHERE R.title <> ''"
            " GROUP BY R.user_key, R.day, R.title HAVING sum(R.played) <> 0 ORDER BY R.user_key, R.day, R.title"
            " ON CONFLICT (user_key, day, title) DO UPDATE SET played_seconds = T.played_seconds + "
            "EXCLUDED.played_seconds"
            " RETURNING 1),"
            " Latest AS ("
            " SELECT DISTINCT ON (S.user_key) S.user_key, ")
        .AppendColumns("S.")
        .Append(", S.n FROM Claim, unnest($7::text[], ")
        .AppendEachSetting([](auto& Text, const FLedgerSettingField& Field, int32 Index) {
            // The first described setting becomes $12 and the second $13, the places where
            // ToStatement adds the elements of SettingValues.
            Text.AppendPlace('$', FirstSettingPlace + Index).Append("::").Append(ArrayType(Field));
        })
        .Append(") WITH ORDINALITY AS S(user_key, ")
        .AppendColumns()
        .Append(", n) ORDER BY S.user_key, S.n DESC),"
                " Settled AS ("
                " INSERT INTO ledger_users AS U (user_key, ")
        .AppendColumns()
        .Append(") SELECT user_key, ")
        .AppendColumns()
        .Append(" FROM Latest ON CONFLICT (user_key) DO UPDATE SET ")
        .AppendEachSetting([](auto& Text, const FLedgerSettingField& Field, int32) {
            // The new value is assigned even when it is null, so a setting that is no longer set
            // clears the stored one.
            Text.Append(Field.Column).Append(" = EXCLUDED.").Append(Field.Column);
        })
        .Append(" RETURNING 1),"
                // Each user's windows are replaced by those of the user's latest settings: rows of other days go,
                // the rest are written; the two touch different rows, as one statement must.
                " Hours AS ("
                " SELECT L.user_key, H.day, H.hours FROM Latest AS L"
                " JOIN unnest($8::bigint[], $9::text[], $10::text[]) AS H(n, day, hours) ON H.n = L.n),"
                " Cleared AS ("
                " DELETE FROM ledger_user_windows AS W USING Latest AS L WHERE W.user_key = L.user_key"
                " AND NOT EXISTS (SELECT 1 FROM Hours AS H WHERE H.user_key = W.user_key AND H.day = W.day)"
                " RETURNING 1),"
                " Windowed AS ("
                " INSERT INTO ledger_user_windows AS W (user_key, day, hours)"
                " SELECT user_key, day, hours FROM Hours ORDER BY user_key, day"
                " ON CONFLICT (user_key, day) DO UPDATE SET hours = EXCLUDED.hours"
                " RETURNING 1)"
                " SELECT (SELECT count(*) FROM Claim), (SELECT count(*) FROM Added), (SELECT count(*) FROM Settled),"
                " (SELECT count(*) FROM Cleared), (SELECT count(*) FROM Windowed), (SELECT count(*) FROM Titled)");
});
} // namespace

FPostgresFlushStatement::FPostgresFlushStatement(const char* InSessionId, int64 InSequence)
    : SessionId(InSessionId, static_cast<int32>(std::strlen(InSessionId)))
{
    // The longest 64-bit value, the lowest negative one, takes 20 characters, so with its
    // terminator it fits the 24 bytes.
    std::snprintf(Sequence, sizeof(Sequence), "%" PRId64, static_cast<int64_t>(InSequence));
}

// Adds one element to each of the five day arrays, also for an empty title, because a shorter
// array would pair later rows with the wrong values. Repeated days are left for the server to sum:
// 30 s with title A and then 45 s with no title add 75 s to the day and 30 s to A's share.
void FPostgresFlushStatement::AddDay(const char* UserKey, const char* Day, double InPlayedSeconds, int32 InBonusMinutes,
                                     const char* Title)
{
    UserKeys.AddText(UserKey);
    Days.AddText(Day);
    Titles.AddText(Title);
    // Not a number would stay in the day's sum for good.
    PlayedSeconds.AddNumber(std::isfinite(InPlayedSeconds) ? InPlayedSeconds : 0.0);
    BonusMinutes.AddInteger(InBonusMinutes);
}

void FPostgresFlushStatement::AddSettings(const char* UserKey, const FPlayTimeLedgerUserSettings& Settings)
{
    // Counted before use, so that the first settings get 1, as WITH ORDINALITY numbers them. If a
    // user is added as 1 and again as 3, Latest keeps 3 and the windows marked 1 join nothing.
    ++NumSettings;
    SettingsKeys.AddText(UserKey);
    for (int32 Index = 0; Index < NumLedgerSettingFields; ++Index)
    {
        const FLedgerSettingField& Field = LedgerSettingFields[Index];
        const FLedgerSettingValue Value = Field.Get(Settings);
        FPostgresArrayLiteral& Array = SettingValues[Index];
        // Null comes first because the Flag branch reads Number without testing it. Each branch
        // adds exactly one element, which keeps the setting arrays as long as SettingsKeys.
        if (Value.IsNull())
        {
            Array.AddNull();
        }
        else if (Field.Type == ELedgerSettingType::Flag)
        {
            Array.AddBool(Value.Number.GetValue() != 0);
        }
        else if (Value.Number)
        {
            Array.AddInteger(Value.Number.GetValue());
        }
        else
        {
            Array.AddText(Value.Text.ToUtf8().Get());
        }
    }
    // Window rows have arrays of their own, since one user may have several or none. With none,
    // Hours is empty for that user and Cleared deletes all the windows stored before.
    FLedgerWindowRows::ForEach(Settings.Windows, [this](const FString& Day, const FString& Hours) {
        WindowSettings.AddInteger(NumSettings);
        WindowDays.AddText(Day.ToUtf8().Get());
        WindowHours.AddText(Hours.ToUtf8().Get());
    });
}

FPostgresStatement FPostgresFlushStatement::ToStatement()
{
    FPostgresStatement Statement;
    Statement.Sql = FlushSql.Get();
    Statement.PreparedName = "ptl_flush";
    // The place in this list is the parameter's number, from SessionId as $1 to Titles as $11.
    // Titles is filled together with the day arrays but bound after the window arrays.
    for (const char* Parameter : {SessionId.Get(), static_cast<const char*>(Sequence), UserKeys.Get(), Days.Get(),
                                  PlayedSeconds.Get(), BonusMinutes.Get(), SettingsKeys.Get(), WindowSettings.Get(),
                                  WindowDays.Get(), WindowHours.Get(), Titles.Get()})
    {
        Statement.Parameters.Add(Parameter);
    }
    // Eleven parameters are bound so far, so the next is $12. A parameter added to the list
    // without moving FirstSettingPlace stops here instead of shifting every setting by one.
    check(Statement.Parameters.Num() + 1 == FirstSettingPlace);
    for (FPostgresArrayLiteral& Values : SettingValues)
    {
        Statement.Parameters.Add(Values.Get());
    }
    return Statement;
}

const char* FPostgresFlushStatement::GetSql()
{
    return FlushSql.Get();
}

// Counts the 11 fixed parameters and one for each described setting; with 5 settings it would be
// 16.
int32 FPostgresFlushStatement::NumParameters()
{
    return FirstSettingPlace - 1 + NumLedgerSettingFields;
}

EPostgresFlushResult FPostgresFlushStatement::ReadResult(const FPostgresResult& Result, FString& OutError)
{
    if (!Result.IsOk())
    {
        OutError = Result.GetError();
        return EPostgresFlushResult::Failed;
    }
    // Column 0 is the count of Claim: 1 when this sequence was taken, 0 when the session already
    // held the same or a higher one. The other counts are not read.
    return Result.GetInt64(0, 0) == 1 ? EPostgresFlushResult::Applied : EPostgresFlushResult::AlreadyApplied;
}

EPostgresFlushResult FPostgresFlushStatement::Execute(FPostgresConnection& Connection, FString& OutError)
{
    // The list holds one statement, so its answer is result 0. The outcome of the transaction is
    // tested before that result is looked at.
    const FPostgresTransactionResult Done = Connection.ExecuteTransaction({ToStatement()});
    if (!Done.IsOk())
    {
        OutError = Done.GetError();
        return EPostgresFlushResult::Failed;
    }
    return ReadResult(Done.GetResult(0), OutError);
}
