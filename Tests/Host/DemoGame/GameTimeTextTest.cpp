/*
 * Checks that a count of seconds becomes hours, minutes and seconds as text: fractions are cut
 * rather than rounded, hours may grow past two digits, and negative or non-finite input shows as
 * zero.
 */
#include "GameTimeText.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

TEST(GameTimeTextTest, GameTimeShowsAsHoursMinutesSeconds)
{
    // 3723.9 splits into 3600 + 120 + 3.9 seconds, and the .9 is dropped, which gives 01:02:03.
    const struct
    {
        double Seconds;
        const char* Expected;
    } Cases[] = {
        {0.0, "00:00:00"},
        {0.999, "00:00:00"},
        {59.999, "00:00:59"},
        {60.0, "00:01:00"},
        {3723.9, "01:02:03"},
        {6.0 * 3600.0, "06:00:00"},
        {100.0 * 3600.0 + 1.0, "100:00:01"},
        {-5.0, "00:00:00"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00:00"},
        {std::numeric_limits<double>::infinity(), "00:00:00"},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(FormatGameTime(Case.Seconds), Utf16(Case.Expected)) << Case.Seconds;
    }
}
