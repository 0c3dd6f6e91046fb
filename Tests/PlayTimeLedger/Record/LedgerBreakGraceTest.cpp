// Breaks and grace through the whole ledger on a real SQLite file: a break is due after
// SessionMaxMinutes of continuous play and holds the rate at 0 for BreakMinutes whatever the user
// does, told by a notice with the time play may go on and another when it is over; idle and
// logged-out time count as break; grace comes once per user and day when a limit has ended, at
// GraceRate, told by its notice, kept with the user's settings so a restart gives none, and HISTORY
// shows it.
#include "Modules/ModuleManager.h"
#include "Online/OnlineIdentity.h"
#include "Online/OnlineSubsystem.h"
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedgerCommands.h"

namespace
{
class FLedgerBreakGraceTest : public FPlayTimeLedgerTest
{
protected:
    void SetUp() override
    {
        FPlayTimeLedgerTest::SetUp();
        FModuleManager::Get().LoadModule(FName(TEXT("OnlineSubsystem")));
        Identity()->Login(0, FString(TEXT("Ann")));
        Ann = Identity()->GetUniquePlayerId(0);
        Settings.IdleTimeoutSeconds = 60.0;
        Settings.SessionMaxMinutes = 30;
        Settings.BreakMinutes = 10;
    }
    void TearDown() override
    {
        FPlayTimeLedgerTest::TearDown();
        FModuleManager::Get().UnloadModule(FName(TEXT("OnlineSubsystem")));
    }
    static IOnlineIdentityPtr Identity() { return IOnlineSubsystem::Get(FName(TEXT("Local")))->GetIdentityInterface(); }

    FPlayTimeLedgerUser& Start()
    {
        StartLedger();
        Ledger->OnNotice.AddLambda([this](const FPlayTimeLedgerNotice& Notice) { Notices.Add(Notice); });
        return Register(Ann.ToSharedRef());
    }
    FPlayTimeLedgerUser& Record() { return *Ledger->FindUser(*Ann); }
    void PlayMinutes(double Minutes) { Play(Minutes * 60.0, &*Ann, 2.0); }
    // Time passes with nobody active.
    void AwayMinutes(double Minutes) { Play(Minutes * 60.0, nullptr, 2.0); }
    TArray<FString> Logged(const TCHAR* Line)
    {
        FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
        FPlayTimeLedgerCommands::Run(*Ledger, Line, *GLog);
        return Capture.Texts();
    }

    FUniqueNetIdPtr Ann;
    TArray<FPlayTimeLedgerNotice> Notices;
};
} // namespace

TEST_F(FLedgerBreakGraceTest, ABreakIsDueAfterTheSessionCapAndHoldsForBreakMinutesWhateverTheUserDoes)
{
    Start();
    PlayMinutes(29);
    EXPECT_EQ(Record().GetRewardRate(), 1.0f);
    Notices.Empty();
    PlayMinutes(1.5);
    EXPECT_TRUE(Record().IsOnBreak());
    EXPECT_EQ(Record().GetRewardRate(), 0.0f);
    // 18:00 UTC is 19:00 in the tests' zone: the cap came at 19:30.
    ASSERT_EQ(Notices.Num(), 1);
    EXPECT_EQ(Notices[0].Reason, EPlayTimeLedgerNoticeReason::BreakDue);
    EXPECT_EQ(Notices[0].Left.Binding, EPlayTimeLedgerLimit::Break);
    EXPECT_EQ(Notices[0].Left.Minutes, TOptional<int32>(0));
    EXPECT_FALSE(Notices[0].bPlayAllowed);
    EXPECT_EQ(Notices[0].Left.NextOpens, (TOptional<FPlayTimeLedgerLocalTime>(
                                             FPlayTimeLedgerLocalTime{FCalendarDay{2026, 12, 31}, 19 * 60 + 40})));
    EXPECT_EQ(Record().WarningText2, FString(TEXT("Time for a break.")));
    EXPECT_EQ(Record().WarningText3, FString(TEXT("Play can go on at 19:40.")));
    EXPECT_EQ(Record().GetMinutesLeftToday(), TOptional<int32>(0));
    // Playing on through the break does not end it sooner, nor later.
    PlayMinutes(8);
    EXPECT_EQ(Record().GetRewardRate(), 0.0f);
    EXPECT_EQ(Notices.Num(), 1);
    PlayMinutes(2);
    EXPECT_EQ(Record().GetRewardRate(), 1.0f);
    ASSERT_EQ(Notices.Num(), 2);
    EXPECT_EQ(Notices[1].Reason, EPlayTimeLedgerNoticeReason::BreakOver);
    EXPECT_TRUE(Notices[1].bPlayAllowed);
    EXPECT_EQ(Notices[1].Left.Binding, EPlayTimeLedgerLimit::None);
    EXPECT_FALSE(Record().GetMinutesLeftToday().IsSet());
    PlayMinutes(29);
    EXPECT_EQ(Record().GetRewardRate(), 1.0f);
    PlayMinutes(1.5);
    EXPECT_EQ(Record().GetRewardRate(), 0.0f);
}

TEST_F(FLedgerBreakGraceTest, IdleAndLoggedOutTimeCountAsBreakWhenLongEnough)
{
    const struct
    {
        const char* Name;
        bool bLogOut;
        double AwayMinutes;
        bool bBreakAfterTwentyMore;
    } Cases[] = {
        {"idle for ten minutes past the idle timeout: a break", false, 11.5, false},
        {"idle for less: continuous play goes on", false, 5.0, true},
        {"logged out for ten minutes: a break", true, 10.5, false},
        {"logged out for less: continuous play goes on", true, 3.0, true},
    };
    Start();
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Whatever the case before left, a long rest starts continuous play afresh.
        AwayMinutes(30);
        PlayMinutes(15);
        if (Case.bLogOut)
        {
            Service().UnregisterUser(*Ann);
            AwayMinutes(Case.AwayMinutes);
            Register(Ann.ToSharedRef());
        }
        else
        {
            AwayMinutes(Case.AwayMinutes);
        }
        PlayMinutes(20);
        EXPECT_EQ(Record().IsOnBreak(), Case.bBreakAfterTwentyMore);
    }
}

TEST_F(FLedgerBreakGraceTest, GraceComesOncePerDayWhenALimitEndedAtItsRateAndHistoryShowsIt)
{
    Settings.SessionMaxMinutes = 0;
    Settings.DailyMinutes = 10;
    Settings.GraceMinutes = 5;
    Settings.GraceRate = 0.5;
    Start();
    PlayMinutes(5);
    EXPECT_FALSE(Ledger->RequestGrace(*Ann)) << "no limit has ended yet";
    PlayMinutes(5.5);
    EXPECT_EQ(Record().GetRewardRate(), 0.0f);
    Notices.Empty();
    EXPECT_TRUE(Ledger->RequestGrace(*Ann));
    EXPECT_EQ(Record().GetRewardRate(), 0.5f);
    EXPECT_EQ(Record().WarningText1, FString(TEXT("You have 5 more minutes to finish your game.")));
    PlayMinutes(0.1);
    ASSERT_EQ(Notices.Num(), 1);
    EXPECT_EQ(Notices[0].Reason, EPlayTimeLedgerNoticeReason::GraceGiven);
    EXPECT_EQ(Notices[0].GrantedMinutes, 5);
    EXPECT_EQ(Notices[0].RewardRate, 0.5f);
    // Told once; the texts go back to the day's.
    EXPECT_EQ(Record().WarningText1, FString(TEXT("You have played 10 minutes today.")));
    EXPECT_FALSE(Ledger->RequestGrace(*Ann));
    PlayMinutes(4.5);
    EXPECT_EQ(Record().GetRewardRate(), 0.5f);
    PlayMinutes(1);
    EXPECT_EQ(Record().GetRewardRate(), 0.0f);
    // Once a day, also for a new record of the user and after the game restarts.
    Service().UnregisterUser(*Ann);
    Register(Ann.ToSharedRef());
    EXPECT_FALSE(Ledger->RequestGrace(*Ann));
    StopLedger();
    Start();
    EXPECT_EQ(Record().GetRewardRate(), 0.0f);
    EXPECT_FALSE(Ledger->RequestGrace(*Ann));
    const TArray<FString> History = Logged(TEXT("HISTORY 0 1"));
    ASSERT_FALSE(History.IsEmpty());
    EXPECT_EQ(History[0], FString(TEXT("2026-12-31 played 16 min bonus 0 grace 5")));
    // The next day has its own.
    Clocks.Advance(86400.0);
    PlayMinutes(10.5);
    EXPECT_EQ(Record().GetRewardRate(), 0.0f);
    EXPECT_TRUE(Ledger->RequestGrace(*Ann));
}
