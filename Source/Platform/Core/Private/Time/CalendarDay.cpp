/*
 * Converts dates to and from a count of days since 1970-01-01, and to and from YYYY-MM-DD text.
 * Both day conversions work through 400-year eras of 146097 days, and the weekday is derived from
 * the count. Neither checks the date's fields; Parse does so through IsValid before it hands out a
 * result.
 */
#include "Time/CalendarDay.h"

namespace
{
// Floor division, so days before 1970 land in the right era and weekday.
int64 FloorDivide(int64 Value, int64 Divisor)
{
    const int64 Quotient = Value / Divisor;
    // -1 / 7 truncates to 0 with a remainder, so the result becomes -1.
    return (Value % Divisor != 0 && (Value < 0) != (Divisor < 0)) ? Quotient - 1 : Quotient;
}

bool IsLeapYear(int32 Year)
{
    return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
}

// Reads exactly Count decimal digits.
bool ReadDigits(const TCHAR*& Cursor, int32 Count, int32& OutValue)
{
    int32 Value = 0;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        if (*Cursor < TEXT('0') || *Cursor > TEXT('9'))
        {
            return false;
        }
        Value = Value * 10 + (*Cursor - TEXT('0'));
        ++Cursor;
    }
    OutValue = Value;
    return true;
}
} // namespace

// The calendar counted in 400-year eras that start on March 1st, so the leap day ends each year.
FCalendarDay FCalendarDay::FromDaysSinceEpoch(int64 Days)
{
    const int64 Shifted = Days + 719468; // days from 0000-03-01 to 1970-01-01
    const int64 Era = FloorDivide(Shifted, 146097);
    const int64 DayOfEra = Shifted - Era * 146097;
    // Takes out the leap days before dividing, so an era's last day, 146096, gives 145999 / 365 =
    // 399 and not year 400.
    const int64 YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
    const int64 DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
    // Five months from March span 153 days. DayOfYear 31 gives 157 / 153 = 1, April, and the next
    // line makes it day 31 - 31 + 1 = 1.
    const int64 MonthIndex = (5 * DayOfYear + 2) / 153; // 0 is March
    FCalendarDay Result;
    Result.Day = static_cast<int32>(DayOfYear - (153 * MonthIndex + 2) / 5 + 1);
    Result.Month = static_cast<int32>(MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9);
    // January and February close a year that began the March before, hence the added 1.
    Result.Year = static_cast<int32>(YearOfEra + Era * 400 + (Result.Month <= 2 ? 1 : 0));
    return Result;
}

int64 FCalendarDay::ToDaysSinceEpoch() const
{
    const int64 ShiftedYear = static_cast<int64>(Year) - (Month <= 2 ? 1 : 0);
    const int64 Era = FloorDivide(ShiftedYear, 400);
    const int64 YearOfEra = ShiftedYear - Era * 400;
    const int64 MonthIndex = Month > 2 ? Month - 3 : Month + 9;
    const int64 DayOfYear = (153 * MonthIndex + 2) / 5 + Day - 1;
    const int64 DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
    return Era * 146097 + DayOfEra - 719468;
}

EDayOfWeek FCalendarDay::GetDayOfWeek() const
{
    // Day 0, 1970-01-01, was a Thursday.
    const int64 Days = ToDaysSinceEpoch() + 3;
    // Monday is 0: day 0 gives 3, and day -4 gives -1, which wraps to 6, Sunday.
    return static_cast<EDayOfWeek>(Days - FloorDivide(Days, 7) * 7);
}

int32 FCalendarDay::DaysInMonth(int32 Year, int32 Month)
{
    static constexpr int32 Lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Month < 1 || Month > 12)
    {
        return 0;
    }
    return Month == 2 && IsLeapYear(Year) ? 29 : Lengths[Month - 1];
}

bool FCalendarDay::IsValid() const
{
    // A month outside 1 to 12 has 0 days, so no Day passes and the month needs no test of its own.
    return Year >= 1 && Year <= 9999 && Day >= 1 && Day <= DaysInMonth(Year, Month);
}

FString FCalendarDay::ToString() const
{
    return FString::Printf(TEXT("%04d-%02d-%02d"), Year, Month, Day);
}

bool FCalendarDay::Parse(const TCHAR* Text, FCalendarDay& OutDay)
{
    if (!Text)
    {
        return false;
    }
    const TCHAR* Cursor = Text;
    FCalendarDay Parsed;
    // The chain stops at the first mismatch, so nothing past the terminator is read. OutDay stays
    // untouched on failure.
    const bool bShaped = ReadDigits(Cursor, 4, Parsed.Year) && *Cursor++ == TEXT('-') &&
                         ReadDigits(Cursor, 2, Parsed.Month) && *Cursor++ == TEXT('-') &&
                         ReadDigits(Cursor, 2, Parsed.Day) && *Cursor == TEXT('\0');
    if (!bShaped || !Parsed.IsValid())
    {
        return false;
    }
    OutDay = Parsed;
    return true;
}
