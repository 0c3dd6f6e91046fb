#include "Schedule/CivilDate.h"

// Both directions count in 400-year eras of 146097 days that start on March 1st, so the leap day is
// the last day of its year and the month lengths follow a simple linear rule.
namespace
{
constexpr int64 DaysPerEra = 146097;
// Day number of 0000-03-01.
constexpr int64 EraZeroOffset = 719468;

int64 FloorDiv(int64 Value, int64 Divisor)
{
    return (Value >= 0 ? Value : Value - Divisor + 1) / Divisor;
}
} // namespace

int64 DayNumberFromDate(const FCivilDate& Date)
{
    const int64 Year = static_cast<int64>(Date.Year) - (Date.Month <= 2 ? 1 : 0);
    const int64 Era = FloorDiv(Year, 400);
    const int64 YearOfEra = Year - Era * 400;
    const int64 MonthFromMarch = (Date.Month + 9) % 12;
    const int64 DayOfYear = (153 * MonthFromMarch + 2) / 5 + Date.Day - 1;
    const int64 DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
    return Era * DaysPerEra + DayOfEra - EraZeroOffset;
}

FCivilDate DateFromDayNumber(int64 DayNumber)
{
    const int64 Shifted = DayNumber + EraZeroOffset;
    const int64 Era = FloorDiv(Shifted, DaysPerEra);
    const int64 DayOfEra = Shifted - Era * DaysPerEra;
    const int64 YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
    const int64 DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
    const int64 MonthFromMarch = (5 * DayOfYear + 2) / 153;
    FCivilDate Date;
    Date.Day = static_cast<int32>(DayOfYear - (153 * MonthFromMarch + 2) / 5 + 1);
    Date.Month = static_cast<int32>(MonthFromMarch < 10 ? MonthFromMarch + 3 : MonthFromMarch - 9);
    Date.Year = static_cast<int32>(YearOfEra + Era * 400 + (Date.Month <= 2 ? 1 : 0));
    return Date;
}
