// Budgets, grants and what follows from them: the weekday's budget or the user's own, bonus and cut
// minutes for today, minutes left, the reward rate from the service's tiers, the texts, and the exit
// request once per user and day.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"

namespace
{
class FLedgerBudgetTest : public FPlayTimeLedgerTest
{
protected:
    void SetUp() override
    {
        FPlayTimeLedgerTest::SetUp();
        Settings.IdleTimeoutSeconds = 0.0;
        // 2026-12-31 is a Thursday, 2027-01-01 a Friday.
        Settings.DailyMinutes = 120;
        Settings.WeekdayMinutes[static_cast<int32>(EDayOfWeek::Thursday)] = 60;
    }

    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
};

TEST_F(FLedgerBudgetTest, WeekdayBudgetOverridesTheDailyOneAndTheUsersOwnWinsOverBoth)
{
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    EXPECT_EQ(Record.GetBudgetMinutes(), TOptional<int32>(60));
    Play(20 * 60, &*Ann, 2.0);
    EXPECT_EQ(Ledger->GetMinutesLeftToday(*Ann), TOptional<int32>(40));
    EXPECT_EQ(Record.WarningText2, FString(TEXT("40 minutes left today.")));

    ASSERT_TRUE(Ledger->SetBudgetMinutes(*Ann, TOptional<int32>(30)));
    EXPECT_EQ(Ledger->GetMinutesLeftToday(*Ann), TOptional<int32>(10));
    Service().UnregisterUser(*Ann);
    StopLedger();

    // Kept across a restart, and on the next day (a Friday) still the user's own.
    Clocks.Advance(24 * 3600.0);
    StartLedger();
    FPlayTimeLedgerUser& Friday = Register(Ann);
    EXPECT_EQ(Friday.GetBudgetMinutes(), TOptional<int32>(30));
    ASSERT_TRUE(Ledger->SetBudgetMinutes(*Ann, TOptional<int32>()));
    EXPECT_EQ(Friday.GetBudgetMinutes(), TOptional<int32>(120));
}

// A record that stays registered across midnights takes each new day's weekday budget (it is worked
// out once per day, not per query).
TEST_F(FLedgerBudgetTest, ARegisteredRecordTakesEachNewDaysWeekdayBudget)
{
    Settings.WeekdayMinutes[static_cast<int32>(EDayOfWeek::Saturday)] = 90;
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    const struct
    {
        const TCHAR* Day;
        TOptional<int32> Budget;
    } Cases[] = {
        {TEXT("Thursday"), 60}, {TEXT("Friday"), 120},  {TEXT("Saturday"), 90},   {TEXT("Sunday"), 120},
        {TEXT("Monday"), 120},  {TEXT("Tuesday"), 120}, {TEXT("Wednesday"), 120}, {TEXT("Thursday"), 60},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Day).ToUtf8().Get());
        Record.Tick();
        EXPECT_EQ(Record.GetBudgetMinutes(), Case.Budget);
        EXPECT_EQ(Record.GetBudgetMinutes(), Case.Budget) << "asked again the same day";
        Clocks.Advance(24 * 3600.0);
    }
}

TEST_F(FLedgerBudgetTest, BonusAndCutApplyToTodayOnlyAndAreKept)
{
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    Play(50 * 60, &*Ann, 2.0);
    ASSERT_TRUE(Ledger->GrantBonusMinutes(*Ann, 15));
    EXPECT_EQ(Ledger->GetMinutesLeftToday(*Ann), TOptional<int32>(25));
    ASSERT_TRUE(Ledger->GrantBonusMinutes(*Ann, -40));
    EXPECT_EQ(Record.GetBonusMinutesToday(), -25);
    // A cut below what was played leaves nothing, never less.
    EXPECT_EQ(Ledger->GetMinutesLeftToday(*Ann), TOptional<int32>(0));
    EXPECT_EQ(Record.GetRewardRate(), 0.0f);
    Service().UnregisterUser(*Ann);
    StopLedger();

    StartLedger();
    EXPECT_EQ(Register(Ann).GetBonusMinutesToday(), -25);
    Service().UnregisterUser(*Ann);
    StopLedger();

    Clocks.Advance(24 * 3600.0);
    StartLedger();
    EXPECT_EQ(Register(Ann).GetBonusMinutesToday(), 0);
}

TEST_F(FLedgerBudgetTest, MinutesLeftIsUnsetWithoutBudgetOrLimit)
{
    const struct
    {
        bool bDailyBudget;
        bool bLimited;
        bool bExpectLeft;
        const TCHAR* LeftText;
        const TCHAR* ResetText;
    } Cases[] = {
        {true, true, true, TEXT("55 minutes left today."), TEXT("Tomorrow's play time starts at 04:00.")},
        {true, false, false, TEXT("No daily limit."), TEXT("")},
        {false, true, false, TEXT("No daily limit."), TEXT("")},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.LeftText).ToUtf8().Get());
        Settings.DailyMinutes = Case.bDailyBudget ? TOptional<int32>(60) : TOptional<int32>();
        Settings.WeekdayMinutes[static_cast<int32>(EDayOfWeek::Thursday)].Reset();
        Settings.bLimitedByDefault = Case.bLimited;
        StartLedger();
        FPlayTimeLedgerUser& Record = Register(Ann);
        Play(5 * 60, &*Ann, 2.0);
        EXPECT_EQ(Ledger->GetMinutesLeftToday(*Ann).IsSet(), Case.bExpectLeft);
        EXPECT_EQ(Record.HasTimeLimit(), Case.bLimited);
        EXPECT_EQ(Record.WarningText1, FString(TEXT("You have played 5 minutes today.")));
        EXPECT_EQ(Record.WarningText2, FString(Case.LeftText));
        EXPECT_EQ(Record.WarningText3, FString(Case.ResetText));
        Service().UnregisterUser(*Ann);
        StopLedger();
        Clocks.Advance(24 * 3600.0 * 7); // a fresh Thursday for each row
    }
    EXPECT_EQ(Ledger, nullptr);
    EXPECT_EQ(FPlayTimeLedger::Get(), nullptr);
}

TEST_F(FLedgerBudgetTest, RewardRateFollowsTheTiersUntilTheBudgetIsSpent)
{
    Settings.WeekdayMinutes[static_cast<int32>(EDayOfWeek::Thursday)] = 200;
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    const struct
    {
        double PlayUntilMinutes;
        float Rate;
        const TCHAR* Played;
    } Cases[] = {
        {179, 1.0f, TEXT("You have played 179 minutes today.")},
        {180, 0.5f, TEXT("You have played 180 minutes today.")},
        {200, 0.0f, TEXT("You have played 200 minutes today.")},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.PlayUntilMinutes);
        Play(Case.PlayUntilMinutes * 60 - Record.GetPlayedSecondsToday(), &*Ann, 2.0);
        EXPECT_EQ(Record.GetRewardRate(), Case.Rate);
        EXPECT_EQ(Service().GetRewardRate(*Ann), Case.Rate);
        EXPECT_EQ(Record.WarningText1, FString(Case.Played));
    }
}

TEST_F(FLedgerBudgetTest, SpentBudgetRequestsTheGameToExitOncePerUserAndDay)
{
    Settings.bRequestExitWhenSpent = true;
    Settings.WeekdayMinutes[static_cast<int32>(EDayOfWeek::Thursday)] = 10;
    Settings.DailyMinutes = 10;
    StartLedger();
    int32 ExitRequests = 0;
    Service().OnGameExitByRequest.AddLambda([&] { ++ExitRequests; });
    Register(Ann);
    Play(9 * 60, &*Ann, 2.0);
    EXPECT_EQ(ExitRequests, 0);
    Play(10 * 60, &*Ann, 2.0);
    EXPECT_EQ(ExitRequests, 1);

    // Logging in again the same day asks no more; a bonus that runs out again does not either.
    Service().UnregisterUser(*Ann);
    Register(Ann);
    Ledger->GrantBonusMinutes(*Ann, 5);
    Play(10 * 60, &*Ann, 2.0);
    EXPECT_EQ(ExitRequests, 1);

    // The next day's budget running out asks again; an unlimited user is never asked.
    Clocks.SetWall(TEXT("2027-01-01T18:00:00Z"));
    Play(11 * 60, &*Ann, 2.0);
    EXPECT_EQ(ExitRequests, 2);
    Ledger->SetTimeLimited(*Ann, false);
    Clocks.SetWall(TEXT("2027-01-02T18:00:00Z"));
    Play(11 * 60, &*Ann, 2.0);
    EXPECT_EQ(ExitRequests, 2);
}

TEST_F(FLedgerBudgetTest, GameCodeReplacesTheTexts)
{
    StartLedger();
    int32 Builds = 0;
    Ledger->OnBuildTexts.BindLambda(
        [&](const FUniqueNetId& UserId, const FPlayTimeLedgerNotice& Notice, FPlayTimeLedgerTexts& Texts) {
            ++Builds;
            EXPECT_EQ(UserId, *Ann);
            EXPECT_TRUE(Texts.Played.StartsWith(TEXT("You have played "))) << "the catalog's texts come first";
            Texts.Played = FString::Printf(TEXT("%d"), Notice.PlayedMinutes);
            Texts.Left = FString::Printf(TEXT("%d"), Notice.Left.Minutes.Get(-1));
            Texts.Reset = FString::Printf(TEXT("%d"), Notice.Left.NextOpens->Minutes);
        });
    FPlayTimeLedgerUser& Record = Register(Ann);
    Play(3 * 60, &*Ann, 2.0);
    EXPECT_EQ(Record.WarningText1, FString(TEXT("3")));
    EXPECT_EQ(Record.WarningText2, FString(TEXT("57")));
    EXPECT_EQ(Record.WarningText3, FString(TEXT("240")));
    // Built when what they show changes, once a minute here, not on every pass.
    EXPECT_EQ(Builds, 4);
}
} // namespace
