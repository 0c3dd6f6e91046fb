// The exit request a spent budget makes (bRequestExitWhenSpent): once per user and day however often
// that user logs out and in again, each user of the process their own, and again on the next day.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"

namespace
{
class FLedgerExitRequestTest : public FPlayTimeLedgerTest
{
protected:
    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    FUniqueNetIdRef Bob = MakeLedgerId(TEXT("Bob"));
};

TEST_F(FLedgerExitRequestTest, EachUserIsAskedOncePerDayAcrossLoginsAndOneUsersRequestLeavesTheOthersToCome)
{
    Settings.bRequestExitWhenSpent = true;
    Settings.DailyMinutes = 10;
    Settings.IdleTimeoutSeconds = 0.0;
    StartLedger();
    int32 ExitRequests = 0;
    Service().OnGameExitByRequest.AddLambda([&] { ++ExitRequests; });
    Register(Ann);
    Register(Bob);
    ASSERT_TRUE(Ledger->GrantBonusMinutes(*Bob, 5));
    Play(10 * 60 + 4, nullptr, 2.0);
    EXPECT_EQ(ExitRequests, 1) << "Ann spent; Bob has 5 minutes left";

    // Ann logs out and in twice on the same day, spent throughout.
    for (int32 Login = 0; Login < 2; ++Login)
    {
        Service().UnregisterUser(*Ann);
        Register(Ann);
        Play(60, nullptr, 2.0);
    }
    EXPECT_EQ(ExitRequests, 1);

    Play(4 * 60, nullptr, 2.0);
    EXPECT_EQ(ExitRequests, 2) << "Bob spent his own budget";
    Service().UnregisterUser(*Bob);
    Register(Bob);
    Play(60, nullptr, 2.0);
    EXPECT_EQ(ExitRequests, 2);

    // The next day starts at 04:00 local: each spends a new budget and is asked again, once.
    Clocks.SetWall(TEXT("2027-01-01T03:00:00Z"));
    Play(10 * 60 + 4, nullptr, 2.0);
    EXPECT_EQ(ExitRequests, 4) << "a new day asks each user again";
    Service().UnregisterUser(*Ann);
    Register(Ann);
    Play(60, nullptr, 2.0);
    EXPECT_EQ(ExitRequests, 4);
}
} // namespace
