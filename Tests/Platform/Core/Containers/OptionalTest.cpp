/*
 * Checks that TOptional tells a stored value from an unset state and stops the process when an
 * unset one is read.
 */
#include "Containers/Optional.h"

#include <gtest/gtest.h>

TEST(OptionalTest, SetResetAndDefault)
{
    TOptional<double> Time;
    EXPECT_FALSE(Time.IsSet());
    EXPECT_EQ(Time.Get(-1.0), -1.0);
    Time = 12.5;
    EXPECT_TRUE(Time.IsSet());
    EXPECT_EQ(Time.GetValue(), 12.5);
    TOptional<double> Copy = Time;
    EXPECT_TRUE(Copy == Time);
    Time.Reset();
    EXPECT_FALSE(Time.IsSet());
    // The copy keeps its 12.5 after Time is reset, hence the inequality.
    EXPECT_FALSE(Copy == Time);
}

TEST(OptionalDeathTest, GetValueOfUnsetStops)
{
    TOptional<int32> Empty;
    EXPECT_DEATH((void)Empty.GetValue(), "unset TOptional");
}
