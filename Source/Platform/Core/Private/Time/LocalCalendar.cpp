#include "Time/LocalCalendar.h"

#include <cmath>

namespace
{
constexpr int64 SecondsPerDay = 86400;
constexpr int32 MinutesPerDay = 24 * 60;
// Beyond any calendar anyone plays in, the day stops moving instead of overflowing.
constexpr int64 MaxDays = 1000000000;

bool IsDigit(TCHAR Character)
{
    return Character >= TEXT('0') && Character <= TEXT('9');
}

int64 ClampDays(int64 Days)
{
    return Days < -MaxDays ? -MaxDays : (Days > MaxDays ? MaxDays : Days);
}

int64 FloorDivide(int64 Value, int64 Divisor)
{
    const int64 Quotient = Value / Divisor;
    return Quotient * Divisor > Value ? Quotient - 1 : Quotient;
}

int64 OffsetAt(const FTimeZone& Zone, int64 UtcSeconds)
{
    return Zone.GetUtcOffsetSeconds(static_cast<double>(UtcSeconds));
}

// The first UTC second at which local clocks show Days' DayStartsAt or later: the one moment they show
// it, the first of two in a repeated hour, the change itself in a skipped one. Changes and offsets are
// whole seconds, so whole seconds are exact. Every moment that can show a local time lies within a day
// of it read as UTC, so the offsets a day either side are the candidates, for every zone whose offset
// changes at most once in two days.
int64 DayStartSeconds(const FTimeZone& Zone, int32 DayStartsAtMinutes, int64 Days)
{
    const int64 LocalStart = ClampDays(Days) * SecondsPerDay + DayStartsAtMinutes * 60;
    const int64 EarlyOffset = OffsetAt(Zone, LocalStart - SecondsPerDay);
    const int64 LateOffset = OffsetAt(Zone, LocalStart + SecondsPerDay);
    const int64 EarlyUtc = LocalStart - EarlyOffset;
    const int64 LateUtc = LocalStart - LateOffset;
    const bool bEarlyShowsIt = OffsetAt(Zone, EarlyUtc) == EarlyOffset;
    const bool bLateShowsIt = LateOffset == EarlyOffset ? bEarlyShowsIt : OffsetAt(Zone, LateUtc) == LateOffset;
    if (bEarlyShowsIt && bLateShowsIt)
    {
        return EarlyUtc < LateUtc ? EarlyUtc : LateUtc;
    }
    if (bEarlyShowsIt || bLateShowsIt)
    {
        return bEarlyShowsIt ? EarlyUtc : LateUtc;
    }
    // Skipped: the change lies after where the new offset puts the start and at or before where the old
    // one does; halving finds its second.
    int64 Before = EarlyUtc < LateUtc ? EarlyUtc : LateUtc;
    int64 After = EarlyUtc < LateUtc ? LateUtc : EarlyUtc;
    const int64 BeforeOffset = OffsetAt(Zone, Before);
    while (After - Before > 1)
    {
        const int64 Middle = Before + (After - Before) / 2;
        (OffsetAt(Zone, Middle) == BeforeOffset ? Before : After) = Middle;
    }
    return After;
}
} // namespace

FLocalCalendar::FLocalCalendar(const FTimeZone& InZone, int32 InDayStartsAtMinutes)
    : Zone(InZone),
      DayStartsAtMinutes(InDayStartsAtMinutes < 0 || InDayStartsAtMinutes >= MinutesPerDay ? DefaultDayStartsAtMinutes
                                                                                           : InDayStartsAtMinutes)
{}

FCalendarDay FLocalCalendar::GetDay(double UtcSeconds) const
{
    if (std::isnan(UtcSeconds))
    {
        return FCalendarDay::FromDaysSinceEpoch(0);
    }
    // Past the last day, so that far moments land on it.
    constexpr double MaxSeconds = static_cast<double>((MaxDays + 2) * SecondsPerDay);
    const double Floored = std::floor(UtcSeconds);
    const int64 Utc =
        static_cast<int64>(Floored < -MaxSeconds ? -MaxSeconds : (Floored > MaxSeconds ? MaxSeconds : Floored));
    // The local date is the day but for a repeated hour, where it goes back, and a skipped one, where the
    // day has started before the clocks show its start; the day starts decide, so that GetDay and
    // GetDayStartUtc always agree. Two steps either way are more than any zone's change needs.
    int64 Days = FloorDivide(Utc + OffsetAt(Zone, Utc) - DayStartsAtMinutes * 60, SecondsPerDay);
    for (int32 Step = 0; Step < 2 && DayStartSeconds(Zone, DayStartsAtMinutes, Days) > Utc; ++Step)
    {
        --Days;
    }
    for (int32 Step = 0; Step < 2 && DayStartSeconds(Zone, DayStartsAtMinutes, Days + 1) <= Utc; ++Step)
    {
        ++Days;
    }
    return FCalendarDay::FromDaysSinceEpoch(ClampDays(Days));
}

double FLocalCalendar::GetDayStartUtc(const FCalendarDay& Day) const
{
    return static_cast<double>(DayStartSeconds(Zone, DayStartsAtMinutes, Day.ToDaysSinceEpoch()));
}

bool FLocalCalendar::ParseTimeOfDay(const TCHAR* Text, int32& OutMinutes)
{
    if (!Text || !IsDigit(Text[0]))
    {
        return false;
    }
    const TCHAR* Cursor = Text;
    int32 Hours = *Cursor++ - TEXT('0');
    if (IsDigit(*Cursor))
    {
        Hours = Hours * 10 + (*Cursor++ - TEXT('0'));
    }
    if (*Cursor++ != TEXT(':') || !IsDigit(Cursor[0]) || !IsDigit(Cursor[1]) || Cursor[2] != TEXT('\0'))
    {
        return false;
    }
    const int32 Minutes = (Cursor[0] - TEXT('0')) * 10 + (Cursor[1] - TEXT('0'));
    if (Hours > 23 || Minutes > 59)
    {
        return false;
    }
    OutMinutes = Hours * 60 + Minutes;
    return true;
}

FString FLocalCalendar::TimeOfDayText(int32 Minutes)
{
    const int32 Wrapped = ((Minutes % MinutesPerDay) + MinutesPerDay) % MinutesPerDay;
    return FString::Printf(TEXT("%02d:%02d"), Wrapped / 60, Wrapped % 60);
}
