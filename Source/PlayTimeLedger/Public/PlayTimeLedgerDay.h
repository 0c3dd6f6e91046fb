// FPlayTimeLedgerDay: what the ledger keeps of one user's day: the seconds counted and the bonus
// minutes granted (negative: a cut). HISTORY prints these; the store keeps one row of them per user
// and day.
#pragma once

#include "CoreTypes.h"
#include "Time/CalendarDay.h"

struct FPlayTimeLedgerDay
{
    FCalendarDay Day;
    double PlayedSeconds = 0.0;
    int32 BonusMinutes = 0;

    bool operator==(const FPlayTimeLedgerDay&) const = default;
};
