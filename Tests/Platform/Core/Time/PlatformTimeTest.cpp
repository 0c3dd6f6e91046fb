/*
 * Checks the platform's seconds clock and the text form of durations. The clock reads from a
 * replaceable source shared by the whole process, where null means the real clock;
 * FScopedTestClock installs a fake one for a scope and puts back what was there. The tests
 * therefore rely on each fake clock ending before the next test reads the time.
 */
#include "Time/PlatformTime.h"

#include "Platform/Core/Strings/StringPrinters.h"
#include "Support/ScopedTestClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(PlatformTimeTest, RealClockIsMonotonicAndPositive)
{
    // A fake source left in place would make the readings below meaningless, so the test stops
    // here if it finds one.
    ASSERT_EQ(FPlatformTime::GetSecondsSource(), nullptr);
    const double First = FPlatformTime::Seconds();
    const double Second = FPlatformTime::Seconds();
    EXPECT_GT(First, 0.0);
    EXPECT_GE(Second, First);
}

TEST(PlatformTimeTest, SecondsSourceReplacesTheClockAndNullRestoresIt)
{
    {
        // 100.25, 1.5 and their sum 101.75 are exact in binary, so the comparisons need no
        // tolerance.
        FScopedTestClock Clock(100.25);
        EXPECT_NE(FPlatformTime::GetSecondsSource(), nullptr);
        EXPECT_EQ(FPlatformTime::Seconds(), 100.25);
        Clock.Advance(1.5);
        EXPECT_EQ(FPlatformTime::Seconds(), 101.75);
        {
            const FScopedTestClock Nested(-1.0);
            EXPECT_EQ(FPlatformTime::Seconds(), -1.0);
        }
        EXPECT_EQ(FPlatformTime::Seconds(), 101.75) << "the nested clock put the outer one's time back";
    }
    EXPECT_EQ(FPlatformTime::GetSecondsSource(), nullptr);
    // Back on the real clock: far from the fake values and moving forward.
    const double Real = FPlatformTime::Seconds();
    // Two quick readings may be equal, so only going backwards counts as a failure.
    EXPECT_GE(FPlatformTime::Seconds(), Real);
}

TEST(PlatformTimeTest, PrettyTimeTable)
{
    const double Infinity = std::numeric_limits<double>::infinity();
    // Rows sit on both sides of each unit change, because the value is rounded before its unit is
    // final. 59.996 s would round to 60.00 s and so becomes "1 min 0 s"; 86369 s is 23:59:29 and
    // stays at 59 minutes, while 86399 s rounds up to a full day.
    const struct
    {
        double Seconds;
        const TCHAR* Expected;
    } Cases[] = {
        {0.0, TEXT("0 ms")},
        {-0.0, TEXT("0 ms")},
        {0.0004, TEXT("0 ms")},
        {-0.0004, TEXT("0 ms")}, // rounds to zero: no sign
        {0.0005, TEXT("1 ms")},
        {0.25, TEXT("250 ms")},
        {-0.25, TEXT("-250 ms")},
        {0.999, TEXT("999 ms")},
        {0.9996, TEXT("1.00 s")}, // rounding reaches the next unit
        {1.0, TEXT("1.00 s")},
        {1.5, TEXT("1.50 s")},
        {-1.5, TEXT("-1.50 s")},
        {59.99, TEXT("59.99 s")},
        {59.996, TEXT("1 min 0 s")},
        {60.0, TEXT("1 min 0 s")},
        {61.4, TEXT("1 min 1 s")},
        {900.0, TEXT("15 min 0 s")},
        {-300.0, TEXT("-5 min 0 s")},
        {3599.0, TEXT("59 min 59 s")},
        {3599.6, TEXT("1 h 0 min")},
        {3600.0, TEXT("1 h 0 min")},
        {5400.0, TEXT("1 h 30 min")},
        {-5400.0, TEXT("-1 h 30 min")},
        {86369.0, TEXT("23 h 59 min")},
        {86399.0, TEXT("1 d 0 h")},
        {86400.0, TEXT("1 d 0 h")},
        {2.0 * 86400 + 3 * 3600, TEXT("2 d 3 h")},
        {-(2.0 * 86400 + 3 * 3600), TEXT("-2 d 3 h")},
        {365.0 * 86400, TEXT("365 d 0 h")},
        {999999999.0 * 86400, TEXT("999999999 d 0 h")},
        {1e300, TEXT("1.16e+295 d")},
        {-1e300, TEXT("-1.16e+295 d")},
        {std::numeric_limits<double>::max(), TEXT("2.08e+303 d")},
        {std::numeric_limits<double>::denorm_min(), TEXT("0 ms")},
        {std::nan(""), TEXT("NaN s")},
        {-std::nan(""), TEXT("NaN s")},
        {Infinity, TEXT("inf s")},
        {-Infinity, TEXT("-inf s")},
    };
    for (const auto& Case : Cases)
    {
        // The streamed seconds name the failing row, as the loop sets no trace.
        EXPECT_EQ(FGenericPlatformTime::PrettyTime(Case.Seconds), FString(Case.Expected)) << "seconds " << Case.Seconds;
    }
}
