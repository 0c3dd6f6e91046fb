// What a store that cannot write leaves the game: a record made again in the same process reads the
// seconds that never reached the store (a full disk), and a history read answers the days asked for,
// the unwritten ones among them, and no more (a full disk; a store that cannot even open, whose days
// come from the outbox).
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedger/Store/FullDiskLedgerStore.h"

#include <cstdio>
#include <fstream>

namespace
{
class FLedgerUnwrittenAnswersTest : public FPlayTimeLedgerTest
{
protected:
    void SetUp() override
    {
        FPlayTimeLedgerTest::SetUp();
        Settings.IdleTimeoutSeconds = 0.0;
        Settings.OutboxPath = Folder.FileText("outbox.db");
    }
    void StartUnwritable() { StartLedger(MakeShared<FFullDiskStore>(FLedgerStoreSeam::MakeStore(Settings))); }

    // Three earlier days written: the 28th, 29th and 30th.
    void WriteEarlierDays()
    {
        const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(Settings);
        FString Error;
        ASSERT_TRUE(Store->Open(Error)) << Error.ToUtf8().Get();
        FLedgerBatch Batch;
        const FString Key(TEXT("Local:Ann"));
        for (const FCalendarDay Day :
             {FCalendarDay{2026, 12, 28}, FCalendarDay{2026, 12, 29}, FCalendarDay{2026, 12, 30}})
        {
            Batch.Increments.Add(FLedgerIncrement{&Key, nullptr, FPlayTimeLedgerDay{Day, 600.0, 0}});
        }
        ASSERT_TRUE(Store->Apply(Batch, Error)) << Error.ToUtf8().Get();
        Store->Close();
    }

    // From ten minutes before the day changes (03:50 local), twenty minutes of play unwritten: ten
    // on the 31st and ten on the 1st; then every history read answers as many of the five days as
    // it asks for, newest first.
    void ExpectHistoryOfTwoUnwrittenAndThreeEarlierDays()
    {
        Register(Ann);
        Play(20 * 60, &*Ann, 2.0);
        const FCalendarDay Newest[] = {{2027, 1, 1}, {2026, 12, 31}, {2026, 12, 30}, {2026, 12, 29}, {2026, 12, 28}};
        const struct
        {
            int32 NumDays;
            int32 Expected;
        } Cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 5}};
        for (const auto& Case : Cases)
        {
            SCOPED_TRACE(Case.NumDays);
            TArray<FPlayTimeLedgerDay> Days;
            ASSERT_TRUE(Ledger->ReadHistory(*Ann, Case.NumDays, Days));
            ASSERT_EQ(Days.Num(), Case.Expected);
            for (int32 Index = 0; Index < Days.Num(); ++Index)
            {
                EXPECT_EQ(Days[Index].Day, Newest[Index]) << Index;
            }
            EXPECT_NEAR(Days[0].PlayedSeconds, 10 * 60.0, 2.0);
            if (Days.Num() > 1)
            {
                EXPECT_NEAR(Days[1].PlayedSeconds, 10 * 60.0, 2.0);
            }
        }
    }

    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
};

TEST_F(FLedgerUnwrittenAnswersTest, ALoginAfterALogoutReadsTheSessionsUnwrittenSeconds)
{
    Settings.DailyMinutes = 30;
    StartUnwritable();
    FPlayTimeLedgerUser& First = Register(Ann);
    Play(10 * 60, &*Ann, 2.0);
    ASSERT_EQ(First.GetPlayTimeMinutes(), 10);
    Service().UnregisterUser(*Ann);

    FPlayTimeLedgerUser& Again = Register(Ann);
    EXPECT_EQ(Again.GetPlayTimeMinutes(), 10);
    EXPECT_EQ(Again.GetMinutesLeftToday(), TOptional<int32>(20));
    // The next flushes' answers, read from the store with the unwritten seconds added, agree.
    for (int32 Flush = 0; Flush < 3; ++Flush)
    {
        Play(2.0, &*Ann, 2.0);
        TArray<FPlayTimeLedgerDay> Days;
        ASSERT_TRUE(Ledger->ReadHistory(*Ann, 1, Days));
    }
    Play(2.0, &*Ann, 2.0);
    EXPECT_EQ(Again.GetPlayTimeMinutes(), 10);
    EXPECT_EQ(Again.GetMinutesLeftToday(), TOptional<int32>(20));
    EXPECT_NEAR(Again.GetPlayedSecondsToday(), 10 * 60.0 + 8.0, 2.0);
}

TEST_F(FLedgerUnwrittenAnswersTest, AHistoryReadWhileWritesFailAnswersTheDaysAskedForAndNoMore)
{
    WriteEarlierDays();
    Clocks.SetWall(TEXT("2027-01-01T02:50:00Z"));
    StartUnwritable();
    ExpectHistoryOfTwoUnwrittenAndThreeEarlierDays();
}

TEST_F(FLedgerUnwrittenAnswersTest, AHistoryReadWhileTheStoreCannotOpenAnswersFromTheOutboxTheDaysAskedForAndNoMore)
{
    Settings.Database = Folder.FileText("Saved/ledger.db");
    WriteEarlierDays();
    // A first run reads the earlier days, which the outbox keeps.
    Clocks.SetWall(TEXT("2027-01-01T02:40:00Z"));
    StartLedger();
    Register(Ann);
    Service().UnregisterUser(*Ann);
    StopLedger();
    // Tests run as root, whom permissions do not stop: a plain file where the folder was does.
    ASSERT_EQ(std::rename(Folder.File("Saved").c_str(), Folder.File("Gone").c_str()), 0);
    std::ofstream(Folder.File("Saved")) << "not a folder";

    Clocks.SetWall(TEXT("2027-01-01T02:50:00Z"));
    StartLedger();
    for (const int32 NumDays : {1, 2, 3})
    {
        TArray<FPlayTimeLedgerDay> Days;
        ASSERT_TRUE(Ledger->ReadHistory(*Ann, NumDays, Days));
        EXPECT_EQ(Days.Num(), NumDays) << "before anything unwritten";
    }
    ExpectHistoryOfTwoUnwrittenAndThreeEarlierDays();
}
} // namespace
