// What a ledger record counts: seconds between check passes while the user is active, nothing while
// idle or paused, a long gap only up to MaxCountedGapSeconds, earlier sessions of the day included.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"

namespace
{
class FLedgerCountingTest : public FPlayTimeLedgerTest
{
protected:
    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
};

TEST_F(FLedgerCountingTest, ActivePlayCountsIdleAndPausedTimeDoesNot)
{
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    Play(10 * 60, &*Ann, 2.0);
    EXPECT_EQ(Record.GetPlayTimeMinutes(), 10);
    EXPECT_EQ(Service().GetPlayTimeMinutes(*Ann), 10);

    // No activity: the first IdleTimeoutSeconds (300) still count, then nothing.
    Play(20 * 60, nullptr, 2.0);
    EXPECT_TRUE(Record.IsIdle());
    EXPECT_EQ(Record.GetPlayedSecondsToday(), 15 * 60.0);

    // Back from idle: counting goes on from the next pass, not from when the user left.
    Play(60, &*Ann, 2.0);
    EXPECT_FALSE(Record.IsIdle());
    EXPECT_NEAR(Record.GetPlayedSecondsToday(), 16 * 60.0, 2.0);

    const double BeforePause = Record.GetPlayedSecondsToday();
    Ledger->SetPaused(*Ann, true);
    Play(10 * 60, &*Ann, 2.0);
    EXPECT_TRUE(Record.IsPaused());
    EXPECT_EQ(Record.GetPlayedSecondsToday(), BeforePause);
    Ledger->SetPaused(*Ann, false);
    Play(60, &*Ann, 2.0);
    EXPECT_NEAR(Record.GetPlayedSecondsToday(), BeforePause + 60.0, 2.0);
}

TEST_F(FLedgerCountingTest, IdleTimeoutZeroNeverMakesTheUserIdle)
{
    Settings.IdleTimeoutSeconds = 0.0;
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    Play(30 * 60, nullptr, 2.0);
    EXPECT_FALSE(Record.IsIdle());
    EXPECT_EQ(Record.GetPlayTimeMinutes(), 30);
}

TEST_F(FLedgerCountingTest, GapBetweenPassesCountsOnlyUpToTheCap)
{
    const struct
    {
        double Gap;
        double Counted;
    } Cases[] = {
        {4.0, 4.0},    // below the cap
        {5.0, 5.0},    // exactly the cap
        {6.0, 5.0},    // just above
        {3600.0, 5.0}, // a suspended process
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Gap);
        Settings.IdleTimeoutSeconds = 0.0;
        StartLedger();
        FPlayTimeLedgerUser& Record = Register(Ann);
        Play(2.0, &*Ann, 2.0);
        const double Before = Record.GetPlayedSecondsToday();
        Play(Case.Gap, &*Ann, Case.Gap);
        EXPECT_DOUBLE_EQ(Record.GetPlayedSecondsToday() - Before, Case.Counted);
        Service().UnregisterUser(*Ann);
        StopLedger();
        Service().LastTickTime = 0.0;
    }
}

TEST_F(FLedgerCountingTest, EarlierSessionsOfTheDayAddUpAndAnotherDayStartsAtZero)
{
    StartLedger();
    Register(Ann);
    Play(20 * 60, &*Ann, 2.0);
    Service().UnregisterUser(*Ann);

    // A second session in the same process, then one after a restart of the ledger.
    EXPECT_EQ(Register(Ann).GetPlayTimeMinutes(), 20);
    Play(10 * 60, &*Ann, 2.0);
    Service().UnregisterUser(*Ann);
    StopLedger();

    StartLedger();
    FPlayTimeLedgerUser& Restarted = Register(Ann);
    EXPECT_EQ(Restarted.GetPlayTimeMinutes(), 30);
    EXPECT_EQ(Restarted.WarningText1, FString(TEXT("You have played 30 minutes today.")));
    Service().UnregisterUser(*Ann);
    StopLedger();

    // The next evening: a new day.
    Clocks.Advance(24 * 3600.0);
    StartLedger();
    FPlayTimeLedgerUser& NextDay = Register(Ann);
    EXPECT_EQ(NextDay.GetDay(), (FCalendarDay{2027, 1, 1}));
    EXPECT_EQ(NextDay.GetPlayTimeMinutes(), 0);
}
} // namespace
