#include "Store/Postgres/PostgresBackoff.h"

#include <gtest/gtest.h>

namespace
{
TEST(PostgresBackoffTest, TheWaitDoublesUpToAMinuteAndASuccessStartsItOver)
{
    FPostgresBackoff Backoff;
    EXPECT_TRUE(Backoff.IsDue(0.0));
    const double Waits[] = {0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 60.0, 60.0};
    double Now = 100.0;
    for (const double Wait : Waits)
    {
        Backoff.Failed(Now);
        EXPECT_FALSE(Backoff.IsDue(Now + Wait - 0.001)) << Wait;
        EXPECT_TRUE(Backoff.IsDue(Now + Wait)) << Wait;
        EXPECT_DOUBLE_EQ(Backoff.GetSecondsUntilDue(Now), Wait);
        Now += Wait;
    }
    Backoff.Succeeded();
    EXPECT_TRUE(Backoff.IsDue(Now));
    Backoff.Failed(Now);
    EXPECT_DOUBLE_EQ(Backoff.GetSecondsUntilDue(Now), FPostgresBackoff::FirstDelaySeconds);
}
} // namespace
