/*
 * Converts between seconds since the epoch and UTC text of one fixed 20-character form. Parse
 * checks length and separators first, then hands the date to FCalendarDay and reads the clock
 * digits itself. Format splits the seconds into a day number and a second of that day, dropping
 * fractions by rounding down.
 */
#include "Time/UtcTimeText.h"

#include "Time/CalendarDay.h"

#include <cmath>

namespace
{
bool ReadTwoDigits(const TCHAR* Text, int32& OutValue)
{
    const bool bDigits = Text[0] >= TEXT('0') && Text[0] <= TEXT('9') && Text[1] >= TEXT('0') && Text[1] <= TEXT('9');
    if (bDigits)
    {
        OutValue = (Text[0] - TEXT('0')) * 10 + (Text[1] - TEXT('0'));
    }
    return bDigits;
}
} // namespace

bool FUtcTimeText::Parse(const TCHAR* Text, double& OutUtcSeconds)
{
    static constexpr int32 DayLength = 10; // "2026-12-31"
    static constexpr int32 Length = 20;    // "2026-12-31T18:00:00Z"
    if (!Text)
    {
        return false;
    }
    int32 TextLength = 0;
    // Stops one past the expected length, so overlong text is refused without being walked to its
    // end.
    while (TextLength <= Length && Text[TextLength] != TEXT('\0'))
    {
        ++TextLength;
    }
    if (TextLength != Length || Text[DayLength] != TEXT('T') || Text[13] != TEXT(':') || Text[16] != TEXT(':') ||
        Text[19] != TEXT('Z'))
    {
        return false;
    }
    TCHAR DayText[DayLength + 1] = {};
    for (int32 Index = 0; Index < DayLength; ++Index)
    {
        DayText[Index] = Text[Index];
    }
    FCalendarDay Day;
    int32 Hours = 0;
    int32 Minutes = 0;
    int32 Seconds = 0;
    if (!FCalendarDay::Parse(DayText, Day) || !ReadTwoDigits(Text + 11, Hours) || !ReadTwoDigits(Text + 14, Minutes) ||
        !ReadTwoDigits(Text + 17, Seconds) || Hours > 23 || Minutes > 59 || Seconds > 59)
    {
        return false;
    }
    // Assigned only after every check has passed, so refused text leaves the output untouched.
    OutUtcSeconds = static_cast<double>(Day.ToDaysSinceEpoch()) * 86400.0 + Hours * 3600.0 + Minutes * 60.0 + Seconds;
    return true;
}

FString FUtcTimeText::Format(double UtcSeconds)
{
    const double Whole = std::isnan(UtcSeconds) ? 0.0 : std::floor(UtcSeconds);
    // Brings infinities into range too; casting them to int64 would be undefined.
    const double Bounded = Whole < -1e14 ? -1e14 : (Whole > 1e14 ? 1e14 : Whole);
    const int64 Total = static_cast<int64>(Bounded);
    // Rounds toward the earlier day, which plain division would not: -1 gives day -1 and second
    // 86399, thus 23:59:59.
    const int64 Days = Total >= 0 ? Total / 86400 : -((-Total + 86399) / 86400);
    const int64 SecondOfDay = Total - Days * 86400;
    const FCalendarDay Day = FCalendarDay::FromDaysSinceEpoch(Days);
    return FString::Printf(TEXT("%sT%02d:%02d:%02dZ"), *Day.ToString(), static_cast<int32>(SecondOfDay / 3600),
                           static_cast<int32>(SecondOfDay / 60 % 60), static_cast<int32>(SecondOfDay % 60));
}
