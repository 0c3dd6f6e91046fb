// Two games on one account, one after the other on one store (a SQLite file, a PostgreSQL server):
// each keeps its own seconds of the day beside the day's one total; TitleDailyMinutes caps a title
// within the day's budget, the day's budget binds across both, and HISTORY lists each title. While
// the store is away, the title's cap still holds from the outbox, and what waits there reaches the
// store as the title that counted it.
#include "Logging/OutputDeviceMemory.h"
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedger/Store/Postgres/PostgresTestDatabase.h"
#include "PlayTimeLedgerCommands.h"

#include <fstream>

namespace
{
enum class ETitleStore
{
    Sqlite,
    Postgres,
};

class FLedgerTitleBudgetTest : public FPlayTimeLedgerTest, public ::testing::WithParamInterface<ETitleStore>
{
protected:
    void SetUp() override
    {
        if (GetParam() == ETitleStore::Postgres)
        {
            PTL_SKIP_WITHOUT_POSTGRES();
        }
        FPlayTimeLedgerTest::SetUp();
        bSetUp = true;
        Settings.OutboxPath = Folder.FileText("outbox.db");
        Settings.IdleTimeoutSeconds = 0.0;
        Settings.DailyMinutes = 60;
        Settings.TitleDailyMinutes = 40;
        if (GetParam() == ETitleStore::Postgres)
        {
            Database = std::make_unique<FPostgresTestDatabase>();
            Settings.Store = EPlayTimeLedgerStore::Postgres;
            Settings.ConnectionString = ToFString(Database->ConnectionString());
        }
    }

    void TearDown() override
    {
        if (bSetUp)
        {
            FPlayTimeLedgerTest::TearDown();
        }
        Database.reset();
    }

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

    // Each title's whole minutes of the newest day HISTORY shows, by name: "Puzzle 19, Racing 41".
    FString TitlesToday()
    {
        TArray<FPlayTimeLedgerDay> Days;
        TArray<FPlayTimeLedgerTitleDay> Titles;
        EXPECT_TRUE(Ledger->ReadHistory(*Ann, 1, Days, Titles));
        FString Text;
        for (const FPlayTimeLedgerTitleDay& Share : Titles)
        {
            Text += FString::Printf(TEXT("%s%s %d"), Text.IsEmpty() ? TEXT("") : TEXT(", "), *Share.Title,
                                    static_cast<int32>(Share.PlayedSeconds / 60.0));
        }
        return Text;
    }

    // What the console's STATUS answers, every line in one.
    FString Status()
    {
        FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
        FPlayTimeLedgerCommands::Run(*Ledger, TEXT("STATUS"), *GLog);
        FString Text;
        for (const FLogLine& Logged : Capture.Lines())
        {
            Text += Logged.Text + TEXT("\n");
        }
        return Text;
    }

    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    std::unique_ptr<FPostgresTestDatabase> Database;
    bool bSetUp = false;
};

std::string StoreName(const ::testing::TestParamInfo<ETitleStore>& Info)
{
    // The names the tests of every store go by: ctest runs the PostgreSQL rows beside a server.
    return Info.param == ETitleStore::Sqlite ? "SQLiteFile" : "PostgreSQL";
}

using FLedgerTitleOutboxTest = FLedgerTitleBudgetTest;
} // namespace

TEST_P(FLedgerTitleBudgetTest, EachTitleHasItsCapWithinTheDaysOneBudget)
{
    {
        FPlayTimeLedgerUser& Racing = StartTitle(TEXT("Racing"));
        EXPECT_EQ(Racing.GetMinutesLeftToday(), TOptional<int32>(40));
        Play(39 * 60.0, &*Ann, 2.0);
        EXPECT_EQ(Racing.GetRewardRate(), 1.0f);
        Play(2 * 60.0, &*Ann, 2.0);
        EXPECT_EQ(Racing.GetMinutesLeftToday(), TOptional<int32>(0)) << "the title's cap, not the day's";
        EXPECT_EQ(Racing.GetRewardRate(), 0.0f);
        EXPECT_EQ(Racing.GetMinutesLeft().Binding, EPlayTimeLedgerLimit::Title);
        EXPECT_TRUE(Status().Contains(TEXT(" left 0 (title) "))) << Status().ToUtf8().Get();
        StopTitle();
    }
    {
        FPlayTimeLedgerUser& Puzzle = StartTitle(TEXT("Puzzle"));
        EXPECT_EQ(Puzzle.GetPlayTimeMinutes(), 41);
        EXPECT_EQ(Puzzle.GetMinutesLeftToday(), TOptional<int32>(19)) << "the day's budget across both titles";
        EXPECT_EQ(Puzzle.GetMinutesLeft().Binding, EPlayTimeLedgerLimit::Day);
        Play(19.5 * 60.0, &*Ann, 2.0);
        EXPECT_EQ(Puzzle.GetRewardRate(), 0.0f);
        EXPECT_NEAR(Puzzle.GetTitlePlayedSecondsToday(), 19.5 * 60.0, 4.0);
        EXPECT_EQ(TitlesToday(), FString(TEXT("Puzzle 19, Racing 41")));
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

TEST_P(FLedgerTitleOutboxTest, TheTitlesCapHoldsWhileTheStoreIsAwayAndWhatWaitedKeepsItsTitle)
{
    {
        StartTitle(TEXT("Racing"));
        Play(30 * 60.0, &*Ann, 2.0);
        StopTitle();
    }
    // The store goes away: the next run starts from the outbox's cache.
    const FString Reachable = Settings.Database;
    const FString ReachableServer = Settings.ConnectionString;
    std::ofstream(Folder.File("blocker")) << "a file where the store's folder would be";
    Settings.Database = Folder.FileText("blocker/ledger.db");
    Settings.ConnectionString = FString(TEXT("host=127.0.0.1 port=1 dbname=none connect_timeout=1"));
    {
        FPlayTimeLedgerUser& Racing = StartTitle(TEXT("Racing"));
        EXPECT_NEAR(Racing.GetTitlePlayedSecondsToday(), 30 * 60.0, 4.0);
        EXPECT_EQ(Racing.GetMinutesLeftToday(), TOptional<int32>(10));
        Play(11 * 60.0, &*Ann, 2.0);
        EXPECT_EQ(Racing.GetMinutesLeftToday(), TOptional<int32>(0)) << "the cap binds on what waits";
        StopTitle();
    }
    {
        // A restart still away from the store: the waiting seconds count toward the title.
        FPlayTimeLedgerUser& Racing = StartTitle(TEXT("Racing"));
        EXPECT_NEAR(Racing.GetTitlePlayedSecondsToday(), 41 * 60.0, 6.0);
        EXPECT_EQ(Racing.GetMinutesLeftToday(), TOptional<int32>(0));
        StopTitle();
    }
    // Back with the store, another title sends what waited: it stays Racing's.
    Settings.Database = Reachable;
    Settings.ConnectionString = ReachableServer;
    FPlayTimeLedgerUser& Puzzle = StartTitle(TEXT("Puzzle"));
    Play(2 * 60.0, &*Ann, 2.0);
    EXPECT_EQ(TitlesToday(), FString(TEXT("Puzzle 2, Racing 41")));
    EXPECT_NEAR(Puzzle.GetTitlePlayedSecondsToday(), 2 * 60.0, 4.0);
    EXPECT_EQ(Puzzle.GetMinutesLeftToday(), TOptional<int32>(17)) << "the day's 60 across both";
}

INSTANTIATE_TEST_SUITE_P(Stores, FLedgerTitleBudgetTest, ::testing::Values(ETitleStore::Sqlite, ETitleStore::Postgres),
                         StoreName);
INSTANTIATE_TEST_SUITE_P(Stores, FLedgerTitleOutboxTest, ::testing::Values(ETitleStore::Sqlite, ETitleStore::Postgres),
                         StoreName);
