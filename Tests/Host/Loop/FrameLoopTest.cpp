/*
 * Runs a frame loop on a virtual clock of 60 frames a second and checks how many ticks a wait
 * brings, how much time they carry and how a shutdown signal stops it. Each test builds the clock,
 * then the loop on top of it, then a counter hooked into the shared core ticker, so the effect of
 * RunFor can be read from the counter and the clock.
 */
#include "FrameLoop.h"
#include "GameClock.h"
#include "ShutdownSignal.h"
#include "Ticker/Ticker.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
// Counts the core ticker's calls and the game time they brought, for as long as it lives.
class FTickCounter
{
public:
    FTickCounter()
    {
        // The lambda keeps a pointer to this object, so the counter must not move while
        // registered. Returning true keeps the callback for the next tick.
        Handle = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateLambda([this](float DeltaTime) {
            ++NumTicks;
            TotalDelta += DeltaTime;
            return true;
        }));
    }
    // The core ticker outlives the test; without this it would go on calling into a destroyed
    // counter.
    ~FTickCounter() { FTSTicker::RemoveTicker(Handle); }

    int32 NumTicks = 0;
    double TotalDelta = 0.0;

private:
    FTSTicker::FDelegateHandle Handle;
};
} // namespace

TEST(FrameLoopTest, WaitingOnTheVirtualClockTicksEveryFrame)
{
    FGameClock Clock(60, 1.0);
    FFrameLoop Frames(Clock);
    FTickCounter Counter;
    EXPECT_TRUE(Frames.RunFor(10.0));
    EXPECT_EQ(Counter.NumTicks, 600);
    // The ticker hands out float deltas, so their sum is only close to 10, while the clock's own
    // seconds are exact.
    EXPECT_NEAR(Counter.TotalDelta, 10.0, 1e-4);
    EXPECT_EQ(Clock.GetSeconds(), 10.0);
    EXPECT_EQ(Frames.GetFrameCount(), 600);
}

TEST(FrameLoopTest, VirtualWaitsAreRoundedToWholeFrames)
{
    const struct
    {
        double Seconds;
        int32 ExpectedTicks;
    } Cases[] = {{0.0, 0}, {0.001, 0}, {0.01, 1}, {1.0 / 60.0, 1}, {0.5, 30}, {2.99, 179}};
    // At 60 frames a second 0.01 s is 0.6 of a frame and becomes 1, 0.001 s is 0.06 and becomes 0,
    // and 2.99 s is 179.4 and becomes 179.
    for (const auto& Case : Cases)
    {
        FGameClock Clock(60, 1.0);
        FFrameLoop Frames(Clock);
        FTickCounter Counter;
        Frames.RunFor(Case.Seconds);
        EXPECT_EQ(Counter.NumTicks, Case.ExpectedTicks) << Case.Seconds;
    }
}

TEST(FrameLoopTest, AShutdownSignalEndsAWaitBeforeTheNextFrame)
{
    FGameClock Clock(60, 1.0);
    FFrameLoop Frames(Clock);
    FTickCounter Counter;
    FShutdownSignal::SetForTesting(SIGINT);
    EXPECT_FALSE(Frames.RunFor(3600.0));
    // The recorded signal is shared by the whole process; left set, it would cut short the waits
    // of later tests.
    FShutdownSignal::SetForTesting(0);
    EXPECT_EQ(Counter.NumTicks, 0);
    EXPECT_EQ(Clock.GetSeconds(), 0.0);
}
