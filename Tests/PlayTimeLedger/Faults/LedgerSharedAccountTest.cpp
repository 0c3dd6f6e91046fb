// One account, one budget, on every store: two game processes playing at once share the day's budget
// (together they overrun it by at most a flush interval's play each), a change made by another process
// reaches a running game within one flush, and a store that cannot be reached at registration gives
// the minutes last known plus what waits in the outbox, never a fresh budget; once it is back, what
// waited is sent exactly once. The other processes are forks of the test.
#include "PlayTimeLedger/LedgerEachStoreTest.h"
#include "Store/LedgerStore.h"
#include "Support/TestProcess.h"

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr FCalendarDay Dec31{2026, 12, 31};

class FLedgerSharedAccountTest : public FLedgerEachStoreTest
{
protected:
    void SetUp() override
    {
        FLedgerEachStoreTest::SetUp();
        Settings.IdleTimeoutSeconds = 0.0;
        Settings.FlushIntervalSeconds = 10.0;
    }

    double StoredSeconds()
    {
        const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(Settings);
        FString Error;
        FLedgerUserSnapshot Snapshot;
        EXPECT_TRUE(Store->ReadUser(FString(TEXT("Local:Ann")), Dec31, Snapshot, Error)) << Error.ToUtf8().Get();
        return Snapshot.Requested.PlayedSeconds;
    }

    // Waits for the writer, which then has written and read back everything counted so far; the
    // answer lands in the next frame.
    void Sync()
    {
        TArray<FPlayTimeLedgerDay> Days;
        EXPECT_TRUE(Ledger->ReadHistory(*Ann, 1, Days));
    }

    // Plays in steps until the account's budget is spent (then the user leaves) or the steps run out;
    // each step waits for the other process's step through the two pipes. Answers the seconds played.
    double PlayInTurns(int ReadFrom, int WriteTo, bool bFirst)
    {
        StartLedger();
        Register(Ann);
        double Played = 0.0;
        char Token = 't';
        for (int32 Step = 0; Step < 40; ++Step)
        {
            if (!bFirst && read(ReadFrom, &Token, 1) != 1)
            {
                break;
            }
            if (FPlayTimeLedgerUser* Record = Ledger->FindUser(*Ann))
            {
                Play(6.0, &*Ann, 2.0);
                Played += 6.0;
                Sync();
                Play(2.0, nullptr, 2.0);
                if (Record->GetMinutesLeftToday() == TOptional<int32>(0))
                {
                    Service().UnregisterUser(*Ann);
                }
            }
            if (write(WriteTo, &Token, 1) != 1 || (bFirst && read(ReadFrom, &Token, 1) != 1))
            {
                break;
            }
        }
        StopLedger();
        return Played;
    }

    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
};

TEST_P(FLedgerSharedAccountTest, TwoProcessesPlayingAtOnceShareOneBudget)
{
    Settings.DailyMinutes = 2;
    int ToChild[2];
    int ToParent[2];
    ASSERT_EQ(pipe(ToChild), 0);
    ASSERT_EQ(pipe(ToParent), 0);
    const pid_t Child = ForkChild([&] {
        close(ToChild[1]);
        close(ToParent[0]);
        const double Played = PlayInTurns(ToChild[0], ToParent[1], false);
        return Played > 0.0 ? 0 : 1;
    });
    close(ToChild[0]);
    close(ToParent[1]);
    const double Played = PlayInTurns(ToParent[0], ToChild[1], true);
    close(ToChild[1]);
    EXPECT_EQ(WaitChild(Child), 0) << "the other process played too";
    EXPECT_GT(Played, 0.0);
    // Each plays at most the step in which the other's last seconds were not yet read back.
    const double Stored = StoredSeconds();
    EXPECT_GE(Stored, 120.0);
    EXPECT_LE(Stored, 120.0 + 2 * Settings.FlushIntervalSeconds);
}

TEST_P(FLedgerSharedAccountTest, AGrantAndWindowsSetElsewhereReachARunningGameWithinOneFlush)
{
    Settings.DailyMinutes = 30;
    FStartGate Go;
    ASSERT_TRUE(Go.IsReady());
    const pid_t Child = ForkChild([&] {
        if (!Go.Wait())
        {
            return 2;
        }
        StartLedger();
        Register(Ann);
        Ledger->GrantBonusMinutes(*Ann, 15);
        Ledger->SetWindows(*Ann, FPlayTimeLedgerDayWindows::Parse(FString(TEXT("none"))).Windows.GetValue(), {});
        StopLedger();
        return 0;
    });
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    Play(62.0, &*Ann, 2.0);
    EXPECT_EQ(Record.GetMinutesLeftToday(), TOptional<int32>(29));
    ASSERT_TRUE(Go.Open(1));
    ASSERT_EQ(WaitChild(Child), 0);
    // No registration again, no refresh: the next flush brings the change.
    Play(Settings.FlushIntervalSeconds + 2.0, &*Ann, 2.0);
    Sync();
    Play(2.0, &*Ann, 2.0);
    EXPECT_EQ(Record.GetBonusMinutesToday(), 15);
    EXPECT_EQ(Record.GetRewardRate(), 0.0f) << "the window set elsewhere is closed";
    EXPECT_EQ(Record.GetSettings().Windows, Ledger->FindUser(*Ann)->GetSettings().Windows);
    EXPECT_TRUE(Record.GetSettings().Windows.ForEveryDay().IsSet());
}

TEST_P(FLedgerSharedAccountTest, AStoreDownAtLoginGivesTheLastKnownMinutesAndWhatWaitsIsSentOnceItIsBack)
{
    Settings.DailyMinutes = 60;
    StartLedger();
    Register(Ann);
    Play(30 * 60.0, &*Ann, 2.0);
    StopLedger();

    BreakStore();
    {
        FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
        StartLedger();
        FPlayTimeLedgerUser& Record = Register(Ann);
        EXPECT_EQ(Record.GetPlayTimeMinutes(), 30) << "from the outbox's cache, not a fresh budget";
        EXPECT_EQ(Record.GetMinutesLeftToday(), TOptional<int32>(30));
        Play(10 * 60.0, &*Ann, 2.0);
        StopLedger();
        int32 Warnings = 0;
        bool bSaidWhere = false;
        for (const FLogLine& Line : Capture.Lines())
        {
            Warnings += Line.Verbosity == ELogVerbosity::Warning ? 1 : 0;
            bSaidWhere |= std::string(Line.Text.ToUtf8().Get()).find("wait in the outbox") != std::string::npos;
        }
        EXPECT_EQ(Warnings, 2) << "one when the store failed, one at exit saying where the seconds wait";
        EXPECT_TRUE(bSaidWhere);
    }
    // The next start offline again still counts the seconds that wait.
    StartLedger();
    EXPECT_EQ(Register(Ann).GetPlayTimeMinutes(), 40);
    StopLedger();

    MendStore();
    StartLedger();
    EXPECT_EQ(Register(Ann).GetPlayTimeMinutes(), 40);
    StopLedger();
    EXPECT_NEAR(StoredSeconds(), 40 * 60.0, 4.0);
    // Sent once: a further run has nothing left to send.
    StartLedger();
    StopLedger();
    EXPECT_NEAR(StoredSeconds(), 40 * 60.0, 4.0);
}

PTL_LEDGER_ON_EACH_STORE(FLedgerSharedAccountTest);
} // namespace
