// Which day a record counts into: a new day at DayStartsAt local time while playing, never an earlier
// day than the latest stored one when the wall clock goes back.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"

namespace
{
class FLedgerDayTest : public FPlayTimeLedgerTest
{
protected:
    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
};

TEST_F(FLedgerDayTest, DayRollsOverAtDayStartsAtLocalTimeAndTheRateChangeWarns)
{
    // UTC+01:00 and 04:00 local: the day ends at 03:00Z. Budget 60, so by then the rate is 0.0.
    Settings.DailyMinutes = 60;
    Settings.IdleTimeoutSeconds = 0.0;
    Clocks.SetWall(TEXT("2027-01-01T01:30:00Z"));
    StartLedger();
    int32 Warnings = 0;
    float LastRate = -1.0f;
    Service().GetWarnUserPlayTimeDelegate().AddLambda(
        [&](const FUniqueNetId&, int32, const FString&, const FString&, const FString&, float Rate) {
            ++Warnings;
            LastRate = Rate;
        });
    FPlayTimeLedgerUser& Record = Register(Ann);
    EXPECT_EQ(Record.GetDay(), (FCalendarDay{2026, 12, 31}));

    Play(90 * 60 - 2.0, &*Ann, 2.0); // up to 02:59:58Z
    EXPECT_EQ(Record.GetDay(), (FCalendarDay{2026, 12, 31}));
    EXPECT_EQ(Record.GetPlayTimeMinutes(), 89);
    EXPECT_EQ(Service().GetRewardRate(*Ann), 0.0f);
    EXPECT_EQ(Record.WarningText2, FString(TEXT("Today's play time is used up.")));
    const int32 WarningsBefore = Warnings;

    Play(2.0, &*Ann, 2.0); // 03:00:00Z
    EXPECT_EQ(Record.GetDay(), (FCalendarDay{2027, 1, 1}));
    Play(2.0, &*Ann, 2.0);
    EXPECT_LE(Record.GetPlayedSecondsToday(), 4.0);
    EXPECT_EQ(Record.GetMinutesLeftToday(), TOptional<int32>(60));
    EXPECT_EQ(Warnings, WarningsBefore + 1);
    EXPECT_EQ(LastRate, 1.0f);

    TArray<FPlayTimeLedgerDay> Days;
    ASSERT_TRUE(Ledger->ReadHistory(*Ann, 7, Days));
    ASSERT_EQ(Days.Num(), 2);
    EXPECT_EQ(Days[0].Day, (FCalendarDay{2027, 1, 1}));
    EXPECT_EQ(Days[1].Day, (FCalendarDay{2026, 12, 31}));
    EXPECT_NEAR(Days[1].PlayedSeconds, 90 * 60.0, 2.0);
}

TEST_F(FLedgerDayTest, WallClockSetBackKeepsCountingIntoTheLatestStoredDay)
{
    Clocks.SetWall(TEXT("2027-01-01T18:00:00Z"));
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    Play(10 * 60, &*Ann, 2.0);

    // A day back while playing: the record stays on the 1st and goes on counting there.
    Clocks.SetWall(TEXT("2026-12-31T18:00:00Z"));
    Play(10 * 60, &*Ann, 2.0);
    EXPECT_EQ(Record.GetDay(), (FCalendarDay{2027, 1, 1}));
    EXPECT_EQ(Record.GetPlayTimeMinutes(), 20);
    Service().UnregisterUser(*Ann);
    StopLedger();

    // A restart with the clock still back: the latest stored day goes on.
    StartLedger();
    FPlayTimeLedgerUser& Restarted = Register(Ann);
    EXPECT_EQ(Restarted.GetDay(), (FCalendarDay{2027, 1, 1}));
    EXPECT_EQ(Restarted.GetPlayTimeMinutes(), 20);

    // Once the clock passes that day's end, the next day starts as usual.
    Clocks.SetWall(TEXT("2027-01-02T03:00:00Z"));
    Play(4.0, &*Ann, 2.0);
    EXPECT_EQ(Restarted.GetDay(), (FCalendarDay{2027, 1, 2}));

    TArray<FPlayTimeLedgerDay> Days;
    ASSERT_TRUE(Ledger->ReadHistory(*Ann, 7, Days));
    ASSERT_EQ(Days.Num(), 2);
    EXPECT_EQ(Days[1].Day, (FCalendarDay{2027, 1, 1}));
    EXPECT_NEAR(Days[1].PlayedSeconds, 20 * 60.0, 2.0);
}

// A clock that was wrong once left a day far ahead in the store: it must not pin the user to that
// day (a budget that never resets), while a day a little ahead (a clock set back) still goes on.
TEST_F(FLedgerDayTest, AStoredDayFurtherAheadThanMaxClockBackDaysIsAClockErrorAndTheDayFollowsTheClock)
{
    const struct
    {
        const TCHAR* StoredAt;
        FCalendarDay Stored;
        FCalendarDay Expected;
        bool bWarns;
    } Cases[] = {
        {TEXT("2027-01-02T18:00:00Z"), {2027, 1, 2}, {2027, 1, 2}, false},   // MaxClockBackDays ahead: kept
        {TEXT("2027-01-03T18:00:00Z"), {2027, 1, 3}, {2026, 12, 31}, true},  // one day more: the clock's day
        {TEXT("2027-06-01T18:00:00Z"), {2027, 6, 1}, {2026, 12, 31}, true},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Stored.ToString().ToUtf8().Get());
        Settings.Database = Folder.FileText((Case.Stored.ToString().ToUtf8().Get() + std::string(".db")).c_str());
        Settings.DailyMinutes = 60;
        Clocks.SetWall(Case.StoredAt);
        StartLedger();
        Register(Ann);
        Play(50 * 60, &*Ann, 2.0);
        Service().UnregisterUser(*Ann);
        StopLedger();

        Clocks.SetWall(TEXT("2026-12-31T18:00:00Z"));
        FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
        StartLedger();
        FPlayTimeLedgerUser& Record = Register(Ann);
        Play(4.0, &*Ann, 2.0);
        EXPECT_EQ(Record.GetDay(), Case.Expected);
        EXPECT_EQ(Record.GetMinutesLeftToday(), TOptional<int32>(Case.bWarns ? 60 : 10));
        int32 Warnings = 0;
        for (const FLogLine& Line : Capture.Lines())
        {
            const bool bNamesDay =
                Line.Text.Contains(*Case.Stored.ToString()) && Line.Verbosity == ELogVerbosity::Warning;
            Warnings += bNamesDay ? 1 : 0;
        }
        EXPECT_EQ(Warnings, Case.bWarns ? 1 : 0);
        Service().UnregisterUser(*Ann);
        StopLedger();
    }
}
} // namespace
