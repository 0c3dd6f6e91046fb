// FLocalCalendar: which local calendar day a UTC moment belongs to, when days start at a set local
// time (04:00 by default, so late-night play counts to the evening it began in), and when a day
// starts in UTC.
//
//   const FLocalCalendar Calendar(FTimeZone::FixedOffset(60), 4 * 60);
//   const FCalendarDay Today = Calendar.GetDay(FWallClock::UtcSeconds());
//   const double ResetUtc = Calendar.GetDayStartUtc(Today.Next());
//
// A day starts at the first moment local clocks show its DayStartsAt: inside an hour the clocks skip,
// at the change; inside one they repeat, at its first pass. A day runs to the next day's start, so
// GetDay(Utc) is the day D with GetDayStartUtc(D) <= Utc < GetDayStartUtc(D.Next()), for every zone: a
// caller that asks every frame keeps those bounds and asks again only when the clock leaves them. Each
// question asks the zone a handful of times (see FTimeZone), more on a day the clocks skip.
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"
#include "Time/CalendarDay.h"
#include "Time/TimeZone.h"

class FLocalCalendar
{
public:
    static constexpr int32 DefaultDayStartsAtMinutes = 4 * 60;

    explicit FLocalCalendar(const FTimeZone& InZone = FTimeZone::Local(),
                            int32 InDayStartsAtMinutes = DefaultDayStartsAtMinutes);

    FCalendarDay GetDay(double UtcSeconds) const;
    // The UTC moment at which Day begins, in whole seconds.
    double GetDayStartUtc(const FCalendarDay& Day) const;

    const FTimeZone& GetZone() const { return Zone; }
    int32 GetDayStartsAtMinutes() const { return DayStartsAtMinutes; }

    // "HH:MM", 00:00 to 23:59, one or two hour digits; anything else answers false, OutMinutes untouched.
    static bool ParseTimeOfDay(const TCHAR* Text, int32& OutMinutes);
    // "04:00".
    static FString TimeOfDayText(int32 Minutes);

private:
    FTimeZone Zone;
    int32 DayStartsAtMinutes;
};
