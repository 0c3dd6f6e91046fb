// Two games on one account, one after the other on one SQLite file: each keeps its own seconds of the
// day beside the day's one total; TitleDailyMinutes caps a title within the day's budget, and the
// day's budget binds across both.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"

namespace
{
class FLedgerTitleBudgetTest : public FPlayTimeLedgerTest
{
protected:
    FPlayTimeLedgerUser& StartTitle(const TCHAR* Title)
    {
        Settings.TitleId = FString(Title);
        StartLedger();
        return Register(Ann);
    }
    void StopTitle()
    {
        Service().UnregisterUser(*Ann);
        StopLedger();
    }

    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
};
} // namespace

TEST_F(FLedgerTitleBudgetTest, EachTitleHasItsCapWithinTheDaysOneBudget)
{
    Settings.IdleTimeoutSeconds = 0.0;
    Settings.DailyMinutes = 60;
    Settings.TitleDailyMinutes = 40;
    {
        FPlayTimeLedgerUser& Racing = StartTitle(TEXT("Racing"));
        EXPECT_EQ(Racing.GetMinutesLeftToday(), TOptional<int32>(40));
        Play(39 * 60.0, &*Ann, 2.0);
        EXPECT_EQ(Racing.GetRewardRate(), 1.0f);
        Play(2 * 60.0, &*Ann, 2.0);
        EXPECT_EQ(Racing.GetMinutesLeftToday(), TOptional<int32>(0)) << "the title's cap, not the day's";
        EXPECT_EQ(Racing.GetRewardRate(), 0.0f);
        StopTitle();
    }
    {
        FPlayTimeLedgerUser& Puzzle = StartTitle(TEXT("Puzzle"));
        EXPECT_EQ(Puzzle.GetPlayTimeMinutes(), 41);
        EXPECT_EQ(Puzzle.GetMinutesLeftToday(), TOptional<int32>(19)) << "the day's budget across both titles";
        Play(19.5 * 60.0, &*Ann, 2.0);
        EXPECT_EQ(Puzzle.GetRewardRate(), 0.0f);
        EXPECT_NEAR(Puzzle.GetTitlePlayedSecondsToday(), 19.5 * 60.0, 4.0);
        StopTitle();
    }
    FPlayTimeLedgerUser& RacingAgain = StartTitle(TEXT("Racing"));
    EXPECT_NEAR(RacingAgain.GetTitlePlayedSecondsToday(), 41 * 60.0, 4.0);
    EXPECT_NEAR(RacingAgain.GetPlayedSecondsToday(), 60.5 * 60.0, 6.0);
    EXPECT_EQ(RacingAgain.GetMinutesLeftToday(), TOptional<int32>(0));
    // A title's minutes start afresh with the next day; the day's budget too.
    Clocks.Advance(86400.0);
    Play(2.0, &*Ann, 2.0);
    EXPECT_EQ(RacingAgain.GetMinutesLeftToday(), TOptional<int32>(40));
}
