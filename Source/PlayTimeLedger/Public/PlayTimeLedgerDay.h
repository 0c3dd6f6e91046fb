// FPlayTimeLedgerDay: what the ledger keeps of one user's day: the seconds counted and the bonus
// minutes granted (negative: a cut). HISTORY prints these; the store keeps one row of them per user
// and day.
#pragma once

#include "CoreTypes.h"

#include "Strings/String.h"
#include "Time/CalendarDay.h"
#include <cstdint>

struct FPlayTimeLedgerDay
{
    // A day's bonus stays within +/- a day's minutes, however many grants several processes add.
    static constexpr int32 MaxBonusMinutes = 24 * 60;
    // The largest minutes a stored limit may hold (a month of whole days); larger stored values read as it.
    static constexpr int32 MaxStoredMinutes = 31 * 24 * 60;

    // A stored count below zero, or not a number, reads as nothing played.
    static double ClampPlayed(double Seconds) { return Seconds > 0.0 ? (Seconds < 1e12 ? Seconds : 1e12) : 0.0; }
    // A sum of bonus minutes as stores keep it: within 32 bits, never wrapped (read, it is clamped further).
    static int32 StoredBonus(int64 Minutes)
    {
        return static_cast<int32>(Minutes < INT32_MIN ? INT32_MIN : (Minutes > INT32_MAX ? INT32_MAX : Minutes));
    }
    static int32 ClampBonus(int64 Minutes)
    {
        return static_cast<int32>(Minutes < -MaxBonusMinutes ? -MaxBonusMinutes
                                                             : (Minutes > MaxBonusMinutes ? MaxBonusMinutes : Minutes));
    }

    FCalendarDay Day;
    double PlayedSeconds = 0.0;
    int32 BonusMinutes = 0;

    bool operator==(const FPlayTimeLedgerDay&) const = default;
};

// One title's share of a user's day (TitleId): the stores keep it beside the day's one total, which
// is the sum of every title's.
struct FPlayTimeLedgerTitleDay
{
    FCalendarDay Day;
    FString Title;
    double PlayedSeconds = 0.0;

    bool operator==(const FPlayTimeLedgerTitleDay&) const = default;
};
