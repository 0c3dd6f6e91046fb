/*
 * Checks the text for a moment in a given time zone: local time, UTC offset and the calendar day,
 * which begins at a set minute instead of midnight.
 */
#include "CalendarTimeText.h"
#include "HostTestSupport.h"
#include "Time/LocalCalendar.h"

#include <gtest/gtest.h>

TEST(CalendarTimeTextTest, LocalClockFaceAndTheDayItCountsTo)
{
    constexpr double NewYearUtc = 1798761600.0; // 2027-01-01T00:00:00Z
    // Half a second before 04:00 prints 03:59:59, so fractions are dropped, not rounded. 03:00 UTC
    // at offset 60 is 04:00 local and already opens the new day, so the day start is judged in
    // local time. The last case covers a moment before 1970.
    const struct
    {
        double UtcSeconds;
        int32 OffsetMinutes;
        int32 DayStartsAtMinutes;
        const char* Expected;
    } Cases[] = {
        {NewYearUtc, 0, 240, "2027-01-01 00:00:00 UTC+00:00, calendar day 2026-12-31 (days start at 04:00)"},
        {NewYearUtc + 4 * 3600 - 0.5, 0, 240,
         "2027-01-01 03:59:59 UTC+00:00, calendar day 2026-12-31 (days start at 04:00)"},
        {NewYearUtc + 4 * 3600, 0, 240, "2027-01-01 04:00:00 UTC+00:00, calendar day 2027-01-01 (days start at 04:00)"},
        {NewYearUtc + 3 * 3600, 60, 240,
         "2027-01-01 04:00:00 UTC+01:00, calendar day 2027-01-01 (days start at 04:00)"},
        {NewYearUtc, -330, 0, "2026-12-31 18:30:00 UTC-05:30, calendar day 2026-12-31 (days start at 00:00)"},
        {-1.0, 0, 0, "1969-12-31 23:59:59 UTC+00:00, calendar day 1969-12-31 (days start at 00:00)"},
    };
    for (const auto& Case : Cases)
    {
        const FLocalCalendar Calendar(FTimeZone::FixedOffset(Case.OffsetMinutes), Case.DayStartsAtMinutes);
        EXPECT_EQ(FormatCalendarTime(Case.UtcSeconds, Calendar), Utf16(Case.Expected)) << Case.UtcSeconds;
    }
}
