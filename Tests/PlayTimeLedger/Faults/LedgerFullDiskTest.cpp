// A store that opens and reads but cannot write (a full disk): one Warning, the ledger goes on, every
// flush tries again with what it kept merged to one entry per user and day, and once the disk has
// room again every second is written.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedger/Store/FullDiskLedgerStore.h"

namespace
{
TEST_F(FPlayTimeLedgerTest, FullDiskWarnsOnceRetriesEachFlushWithMergedSecondsAndDropsNothing)
{
    Settings.IdleTimeoutSeconds = 0.0;
    Settings.FlushIntervalSeconds = 30.0;
    const FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    const FUniqueNetIdRef Bob = MakeLedgerId(TEXT("Bob"));
    const TSharedRef<FFullDiskStore> Store = MakeShared<FFullDiskStore>(FLedgerStoreSeam::MakeStore(Settings));
    FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
    StartLedger(Store);
    Register(Ann);
    Register(Bob);
    TArray<FPlayTimeLedgerDay> Days;
    for (int32 Flush = 0; Flush < 5; ++Flush)
    {
        Play(30, nullptr, 2.0);
        // Waits for the writer, which has then tried to write everything so far once more.
        ASSERT_TRUE(Ledger->ReadHistory(*Ann, 1, Days));
    }
    Ledger->GrantBonusMinutes(*Ann, 10);
    ASSERT_TRUE(Ledger->ReadHistory(*Ann, 1, Days));
    EXPECT_GE(Store->FailedWrites.load(), 5);
    EXPECT_EQ(Store->LargestFailedBatch.load(), 2) << "one entry per user and day, however many flushes failed";
    // What is kept in memory answers as the store would.
    ASSERT_EQ(Days.Num(), 1);
    EXPECT_EQ(Days[0], (FPlayTimeLedgerDay{{2026, 12, 31}, 150.0, 10}));

    Store->bFull = false;
    Play(30, nullptr, 2.0);
    Service().UnregisterUser(*Ann);
    Service().UnregisterUser(*Bob);
    StopLedger();

    int32 Warnings = 0;
    for (const FLogLine& Line : Capture.Lines())
    {
        Warnings += Line.Verbosity == ELogVerbosity::Warning ? 1 : 0;
    }
    EXPECT_EQ(Warnings, 1);
    const TSharedRef<ILedgerStore> Reader = FLedgerStoreSeam::MakeStore(Settings);
    FString Error;
    for (const TCHAR* Key : {TEXT("Local:Ann"), TEXT("Local:Bob")})
    {
        SCOPED_TRACE(FString(Key).ToUtf8().Get());
        FLedgerUserSnapshot Snapshot;
        ASSERT_TRUE(Reader->ReadUser(FString(Key), {2026, 12, 31}, Snapshot, Error));
        EXPECT_EQ(Snapshot.Requested.PlayedSeconds, 180.0);
    }
}
} // namespace
