// FPlayTimeLedgerUserSettings: what the ledger keeps of one user beyond their days: a budget of their
// own (which wins over the INI's), whether the play-time limit applies to them, their own play
// windows, weekly and monthly caps, time zone, language, one-off days and the day of their latest grace.
// Every field but the windows has its row in the ledger's description of settings (LedgerSettingFields),
// which the stores, the outbox, the console and the INI follow: a new field needs its row there.
#pragma once

#include "Containers/Optional.h"
#include "CoreTypes.h"
#include "PlayTimeLedgerDates.h"
#include "PlayTimeLedgerWindowPlan.h"
#include "Strings/String.h"
#include "Time/CalendarDay.h"

struct FPlayTimeLedgerUserSettings
{
    // Unset: the INI's budget for the day, if any.
    TOptional<int32> BudgetMinutes;
    bool bLimited = true;
    // Day by day over the INI's AllowedHours.
    FPlayTimeLedgerWindowPlan Windows;
    // Unset: the INI's WeeklyMinutes or MonthlyMinutes, if any.
    TOptional<int32> WeeklyMinutes;
    TOptional<int32> MonthlyMinutes;
    // An IANA zone name ("Europe/Berlin") the user's days and hours follow; empty: the INI's zone.
    FString TimeZone;
    // The language of the user's texts ("de", "zh-Hans"); empty: the ledger's.
    FString Language;
    // Over the INI's one-off days, field by field.
    FPlayTimeLedgerDates Dates;
    // The day FPlayTimeLedger::RequestGrace last gave grace: once per day, across every process.
    TOptional<FCalendarDay> GraceDay;

    bool operator==(const FPlayTimeLedgerUserSettings&) const = default;
};
