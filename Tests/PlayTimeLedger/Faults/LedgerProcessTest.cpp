// Game processes on one SQLite file: a second process finds what the first kept, two at once both
// count, and a process killed at any moment loses at most its last flush interval. The children are
// forks of the test, each running its own ledger, and report through their exit status and a pipe.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "Store/LedgerStore.h"
#include "Support/TestProcess.h"

#include <cmath>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class FLedgerProcessTest : public FPlayTimeLedgerTest
{
protected:
    // In a child: a whole session of Seconds for each user, then the ledger ends as at shut-down.
    int PlaySession(const TArray<FUniqueNetIdRef>& Ids, double Seconds)
    {
        StartLedger();
        for (const FUniqueNetIdRef& Id : Ids)
        {
            Register(Id);
        }
        Play(Seconds, nullptr, 2.0);
        for (const FUniqueNetIdRef& Id : Ids)
        {
            Service().UnregisterUser(*Id);
        }
        StopLedger();
        return 0;
    }

    double Stored(const TCHAR* UserKey)
    {
        const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(Settings);
        FString Error;
        FLedgerUserSnapshot Snapshot;
        EXPECT_TRUE(Store->ReadUser(FString(UserKey), {2026, 12, 31}, Snapshot, Error)) << Error.ToUtf8().Get();
        return Snapshot.Requested.PlayedSeconds;
    }

    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    // Quotes and SQL in a user's name only ever reach the store as a value.
    FUniqueNetIdRef Robert = MakeLedgerId(TEXT("Robert'); DROP TABLE ledger_days;--"));
};

TEST_F(FLedgerProcessTest, SecondProcessOnTheSameFileFindsTheMinutesKept)
{
    Settings.IdleTimeoutSeconds = 0.0;
    const TArray<FUniqueNetIdRef> Both = {Ann, Robert};
    ASSERT_EQ(WaitChild(ForkChild([&] { return PlaySession(Both, 30 * 60); })), 0);

    StartLedger();
    EXPECT_EQ(Register(Ann).GetPlayTimeMinutes(), 30);
    FPlayTimeLedgerUser& Hostile = Register(Robert);
    EXPECT_EQ(Hostile.GetUserKey(), FString(TEXT("Local:Robert'); DROP TABLE ledger_days;--")));
    EXPECT_EQ(Hostile.GetPlayTimeMinutes(), 30);
}

TEST_F(FLedgerProcessTest, TwoProcessesAtOnceBothCountAndTheirSecondsAddUp)
{
    Settings.IdleTimeoutSeconds = 0.0;
    Settings.FlushIntervalSeconds = 10.0;
    FStartGate Go;
    ASSERT_TRUE(Go.IsReady());
    const auto Session = [&] {
        // Both start playing only once both are running, so their writes overlap.
        if (!Go.Wait())
        {
            return 2;
        }
        return PlaySession({Ann}, 40 * 60);
    };
    const pid_t First = ForkChild(Session);
    const pid_t Second = ForkChild(Session);
    ASSERT_TRUE(Go.Open(2));
    EXPECT_EQ(WaitChild(First), 0);
    EXPECT_EQ(WaitChild(Second), 0);
    EXPECT_DOUBLE_EQ(Stored(TEXT("Local:Ann")), 80 * 60.0);
}

TEST_F(FLedgerProcessTest, KilledProcessLosesAtMostItsLastFlushInterval)
{
    Settings.IdleTimeoutSeconds = 0.0;
    Settings.FlushIntervalSeconds = 30.0;
    int Ready[2];
    ASSERT_EQ(pipe(Ready), 0);
    const pid_t Child = ForkChild([&] {
        close(Ready[0]);
        StartLedger();
        Register(Ann);
        Play(90, nullptr, 2.0);
        TArray<FPlayTimeLedgerDay> Days;
        // Answered once all 90 seconds are written.
        if (!Ledger->ReadHistory(*Ann, 1, Days))
        {
            return 2;
        }
        Play(20, nullptr, 2.0); // counted, not yet flushed
        if (write(Ready[1], "r", 1) != 1)
        {
            return 3;
        }
        for (;;)
        {
            pause();
        }
    });
    close(Ready[1]);
    char Byte = 0;
    ASSERT_EQ(read(Ready[0], &Byte, 1), 1);
    close(Ready[0]);
    kill(Child, SIGKILL);
    EXPECT_EQ(WaitChild(Child), -SIGKILL);
    // 110 s were played; what was written by the kill is all but the last interval at most.
    const double Seconds = Stored(TEXT("Local:Ann"));
    EXPECT_GE(Seconds, 90.0);
    EXPECT_GE(Seconds, 110.0 - Settings.FlushIntervalSeconds);
    EXPECT_LE(Seconds, 110.0);
}

TEST_F(FLedgerProcessTest, ProcessKilledWhileWritingLeavesAReadableFileWithWholeFlushes)
{
    Settings.IdleTimeoutSeconds = 0.0;
    Settings.FlushIntervalSeconds = 2.0;
    int Confirmed[2];
    ASSERT_EQ(pipe(Confirmed), 0);
    const pid_t Child = ForkChild([&] {
        close(Confirmed[0]);
        StartLedger();
        Register(Ann);
        for (;;)
        {
            Play(20, nullptr, 2.0);
            TArray<FPlayTimeLedgerDay> Days;
            if (!Ledger->ReadHistory(*Ann, 1, Days) || Days.IsEmpty())
            {
                return 2;
            }
            const double Seconds = Days[0].PlayedSeconds;
            if (write(Confirmed[1], &Seconds, sizeof(Seconds)) != sizeof(Seconds))
            {
                return 3;
            }
        }
    });
    close(Confirmed[1]);
    double LastConfirmed = 0.0;
    for (int32 Reads = 0; Reads < 5; ++Reads)
    {
        ASSERT_EQ(read(Confirmed[0], &LastConfirmed, sizeof(LastConfirmed)), ssize_t(sizeof(LastConfirmed)));
    }
    // The child goes on writing a flush every frame; the kill lands wherever it is.
    kill(Child, SIGKILL);
    close(Confirmed[0]);
    EXPECT_EQ(WaitChild(Child), -SIGKILL);

    FScopedLogCapture Capture;
    const double Seconds = Stored(TEXT("Local:Ann"));
    EXPECT_GE(Seconds, LastConfirmed);
    EXPECT_EQ(std::fmod(Seconds, 2.0), 0.0) << "a flush was written in part";
    for (const FLogLine& Line : Capture.Lines())
    {
        EXPECT_NE(Line.Verbosity, ELogVerbosity::Warning) << Line.Text.ToUtf8().Get();
    }
}
} // namespace
