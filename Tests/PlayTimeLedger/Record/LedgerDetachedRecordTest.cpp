// A record that game code still holds when the ledger shuts down: the service and the ledger let it
// go, and from then on it never reaches the ledger (its writer, its texts delegate, its exit
// requests) on any path, its destructor included. The asan build shows a use of the gone ledger.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"

namespace
{
class FLedgerDetachedRecordTest : public FPlayTimeLedgerTest
{
protected:
    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
};

TEST_F(FLedgerDetachedRecordTest, ARecordHeldPastShutdownTicksWarnsAndGoesAwayWithoutTheLedger)
{
    Settings.DailyMinutes = 1;
    Settings.bRequestExitWhenSpent = true;
    Settings.IdleTimeoutSeconds = 0.0;
    // 19:00 local: the window closes at 20:00 with a warning at 19:50, and the day ends at 04:00.
    Settings.AllowedHours.Set(FPlayTimeLedgerDayWindows::Parse(TEXT("07:00-20:00")).Windows.GetValue(), {});
    Settings.WindowWarningMinutes = 10;
    StartLedger();
    int32 TextBuilds = 0;
    Ledger->OnBuildTexts.BindLambda(
        [&TextBuilds](const FUniqueNetId&, const FPlayTimeLedgerNotice&, FPlayTimeLedgerTexts&) { ++TextBuilds; });
    int32 ExitRequests = 0;
    Service().OnGameExitByRequest.AddLambda([&] { ++ExitRequests; });
    Register(Ann);
    ASSERT_EQ(Service().Users.Num(), 1);
    const TSharedRef<FPlayTimeLimitUser> Held = Service().Users[0];
    StopLedger();
    EXPECT_TRUE(Service().Users.IsEmpty());
    const int32 BuildsBefore = TextBuilds;

    // Past the spent budget, the window's warning and close, and into the next day.
    for (int32 Frame = 0; Frame < 40; ++Frame)
    {
        Clocks.Advance(2.0);
        Held->Tick();
    }
    EXPECT_EQ(Held->GetRewardRate(), 0.0f) << "still answers: the budget is spent";
    Clocks.SetWall(TEXT("2026-12-31T18:50:30Z"));
    Held->Tick();
    Held->OnWarned();
    Clocks.SetWall(TEXT("2026-12-31T19:00:30Z"));
    Held->Tick();
    Clocks.SetWall(TEXT("2027-01-01T03:00:30Z"));
    Held->Tick();
    EXPECT_EQ(static_cast<FPlayTimeLedgerUser&>(*Held).GetDay(), (FCalendarDay{2027, 1, 1}));
    EXPECT_FALSE(Held->WarningText1.IsEmpty());
    EXPECT_EQ(TextBuilds, BuildsBefore) << "the ledger's texts delegate went with it";
    EXPECT_EQ(ExitRequests, 0) << "no request on behalf of a gone ledger";
}
} // namespace
