/*
 * Raises real signals in the test process and checks that they are recorded instead of ending it,
 * and that the first one sets an exit status of 128 plus its number: 130 for SIGINT (2), 143 for
 * SIGTERM (15).
 */
#include "ShutdownSignal.h"

#include <gtest/gtest.h>

#include <csignal>

TEST(ShutdownSignalTest, SignalsAreRecordedNotActedOn)
{
    // The record is static and outlives a test, so both tests clear it before installing the
    // handlers and again after restoring the old ones.
    FShutdownSignal::SetForTesting(0);
    FShutdownSignal::Install();
    EXPECT_FALSE(FShutdownSignal::IsRaised());
    EXPECT_EQ(FShutdownSignal::GetExitStatus(), 0);

    std::raise(SIGINT);
    EXPECT_TRUE(FShutdownSignal::IsRaised()) << "the process is still here, and knows";
    EXPECT_EQ(FShutdownSignal::GetSignalNumber(), SIGINT);
    EXPECT_EQ(FShutdownSignal::GetExitStatus(), 130);

    std::raise(SIGTERM);
    EXPECT_EQ(FShutdownSignal::GetExitStatus(), 130) << "the first signal decides the status";

    FShutdownSignal::Restore();
    FShutdownSignal::SetForTesting(0);
}

TEST(ShutdownSignalTest, TerminateGivesItsOwnStatus)
{
    FShutdownSignal::SetForTesting(0);
    FShutdownSignal::Install();
    std::raise(SIGTERM);
    EXPECT_EQ(FShutdownSignal::GetExitStatus(), 143);
    FShutdownSignal::Restore();
    FShutdownSignal::SetForTesting(0);
}
