// FPostgresFlushStatement: one flush of a game process as one statement: the increments of every
// user and day in the batch, the users' settings, and the session's flush sequence number, committed
// together or not at all. Increments add to what the server holds (played = played + ...), so any number of processes
// add up without reading first; the sequence makes a retry of a flush whose answer was lost a no-op.
//
//   FPostgresFlushStatement Flush(SessionId, Sequence);
//   Flush.AddDay(UserKey, Day, PlayedSeconds, BonusMinutes, Title);
//   Flush.AddSettings(UserKey, Settings);
//   switch (Flush.Execute(Connection, Error)) { ... }
//
// Rows of one user and day are summed (and of one user, day and title for the title's share), and of a
// user's settings the last one wins. The same batch
// must be retried with the same sequence until it is Applied or AlreadyApplied; new seconds go to
// the next sequence.
#pragma once

#include "CoreTypes.h"
#include "PlayTimeLedgerUserSettings.h"
#include "Store/LedgerSettingFields.h"
#include "Store/Postgres/PostgresArrayLiteral.h"
#include "Strings/String.h"
#include "Strings/Utf8String.h"

#include "Store/Postgres/PostgresConnection.h"

enum class EPostgresFlushResult
{
    Applied,
    // The server took this session's sequence before: its answer was lost, nothing is added again.
    AlreadyApplied,
    Failed,
};

class FPostgresFlushStatement
{
public:
    FPostgresFlushStatement(const char* SessionId, int64 Sequence);

    // Title: the game whose share of the day the seconds are too; "" keeps no share.
    void AddDay(const char* UserKey, const char* Day, double PlayedSeconds, int32 BonusMinutes, const char* Title = "");
    // Replaces what is kept of the user: the described settings and the windows (an unset value keeps none).
    void AddSettings(const char* UserKey, const FPlayTimeLedgerUserSettings& Settings);

    // Runs alone (it commits on its own). Failed leaves OutError with the server's or libpq's message.
    EPostgresFlushResult Execute(FPostgresConnection& Connection, FString& OutError);
    // The statement for a transaction of the caller's; its parameters live as long as this object,
    // which no Add may change meanwhile. ReadResult tells its answer.
    FPostgresStatement ToStatement();
    static EPostgresFlushResult ReadResult(const FPostgresResult& Result, FString& OutError);
    // The statement's text, parameters $1 to $NumParameters() as ToStatement binds them: session,
    // sequence, the days' four arrays, the settings' keys, the windows' three, the days' titles, then one
    // array per described setting. For a benchmark that runs the same statement without the store.
    static const char* GetSql();
    static int32 NumParameters();

private:
    FUtf8String SessionId;
    char Sequence[24];
    FPostgresArrayLiteral UserKeys;
    FPostgresArrayLiteral Days;
    FPostgresArrayLiteral Titles;
    FPostgresArrayLiteral PlayedSeconds;
    FPostgresArrayLiteral BonusMinutes;
    FPostgresArrayLiteral SettingsKeys;
    // One per LedgerSettingFields entry, in its order.
    FPostgresArrayLiteral SettingValues[NumLedgerSettingFields];
    // Window rows, each with the ordinal (from 1) of the settings it belongs to.
    FPostgresArrayLiteral WindowSettings;
    FPostgresArrayLiteral WindowDays;
    FPostgresArrayLiteral WindowHours;
    int64 NumSettings = 0;
};
