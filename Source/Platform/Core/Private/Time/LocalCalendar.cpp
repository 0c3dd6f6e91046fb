#include "Time/LocalCalendar.h"

#include <cmath>

namespace
{
constexpr double SecondsPerDay = 86400.0;
constexpr int32 MinutesPerDay = 24 * 60;

bool IsDigit(TCHAR Character)
{
    return Character >= TEXT('0') && Character <= TEXT('9');
}
} // namespace

FLocalCalendar::FLocalCalendar(const FTimeZone& InZone, int32 InDayStartsAtMinutes)
    : Zone(InZone),
      DayStartsAtMinutes(InDayStartsAtMinutes < 0 || InDayStartsAtMinutes >= MinutesPerDay ? DefaultDayStartsAtMinutes
                                                                                           : InDayStartsAtMinutes)
{}

FCalendarDay FLocalCalendar::GetDay(double UtcSeconds) const
{
    const double LocalSeconds = UtcSeconds + Zone.GetUtcOffsetSeconds(UtcSeconds);
    const double Shifted = LocalSeconds - DayStartsAtMinutes * 60.0;
    // Beyond any calendar anyone plays in, the day stops moving instead of overflowing.
    const double Days = std::floor(Shifted / SecondsPerDay);
    const double Bounded = std::isnan(Days) ? 0.0 : (Days < -1e9 ? -1e9 : (Days > 1e9 ? 1e9 : Days));
    return FCalendarDay::FromDaysSinceEpoch(static_cast<int64>(Bounded));
}

double FLocalCalendar::GetDayStartUtc(const FCalendarDay& Day) const
{
    const double LocalStart = static_cast<double>(Day.ToDaysSinceEpoch()) * SecondsPerDay + DayStartsAtMinutes * 60.0;
    // The offset that applies at the start itself: a first guess from the local time read as UTC,
    // then once more from the guess, which settles every zone whose offset changes at most once a day.
    const double Guess = LocalStart - Zone.GetUtcOffsetSeconds(LocalStart);
    return LocalStart - Zone.GetUtcOffsetSeconds(Guess);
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
