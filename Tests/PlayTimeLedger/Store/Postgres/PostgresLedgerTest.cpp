// The ledger with Store=postgres, as a game runs it: records counting on the game thread, the writer
// thread flushing to a real server, processes coming one after the other, the server going away and
// coming back, and connection strings that cannot work.
#include "PostgresAnswerDroppingProxy.h"
#include "PostgresTestDatabase.h"

#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedgerUser.h"
#include "Store/Postgres/PostgresLedgerStore.h"
#include "Store/Postgres/PostgresSchema.h"
#include "Support/TestProcess.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>

namespace
{
std::atomic<double> StoreNow{1000.0};

double ReadStoreNow()
{
    return StoreNow.load();
}

class PostgresLedgerTest : public FPlayTimeLedgerTest
{
protected:
    void SetUp() override
    {
        PTL_SKIP_WITHOUT_POSTGRES();
        FPlayTimeLedgerTest::SetUp();
        Database = std::make_unique<FPostgresTestDatabase>();
        Settings.Store = EPlayTimeLedgerStore::Postgres;
        Settings.ConnectionString = ToFString(Database->ConnectionString());
        Settings.OutboxPath = Folder.FileText("outbox.db");
    }

    void TearDown() override
    {
        if (Database)
        {
            FPlayTimeLedgerTest::TearDown();
            Database.reset();
        }
    }

    // A ledger on a store whose backoff follows StoreNow rather than real time.
    void StartLedgerOnStore(const std::string& ConnectionString)
    {
        if (Service().ConfigEntries.IsEmpty())
        {
            Service().Initialize();
        }
        FLedgerStoreSeam::UseForNextLedger(
            MakeShared<FPostgresLedgerStore>(ToFString(ConnectionString), &ReadStoreNow));
        Ledger = std::make_unique<FPlayTimeLedger>(Service(), Settings);
        Service().OnRequestCreateUser.BindRaw(Ledger.get(), &FPlayTimeLedger::CreateUserRecord);
    }

    // Waits for the writer to have handled everything counted so far (a history read is answered
    // after the writes handed over before it); today's played seconds as the ledger knows them.
    double SyncPlayedToday(const FUniqueNetId& Id)
    {
        TArray<FPlayTimeLedgerDay> Days;
        EXPECT_TRUE(Ledger->ReadHistory(Id, 1, Days));
        return Days.IsEmpty() ? 0.0 : Days[0].PlayedSeconds;
    }

    double ServerPlayed() const
    {
        return std::stod(Database->Query("SELECT coalesce(sum(played_seconds), 0)::text FROM ledger_days"));
    }

    static void Control(const char* Command)
    {
        const char* Ctl = std::getenv("PTL_POSTGRES_CTL");
        ASSERT_NE(Ctl, nullptr) << "with-postgres sets PTL_POSTGRES_CTL";
        int Status = -1;
        RunCommand(std::string(Ctl) + " " + Command + " >/dev/null 2>&1", &Status);
        ASSERT_EQ(Status, 0) << Command;
    }

    static TArray<FLogLine> Warnings(const FScopedLogCapture& Capture)
    {
        TArray<FLogLine> Found;
        for (const FLogLine& Line : Capture.Lines())
        {
            if (Line.Verbosity == ELogVerbosity::Warning)
            {
                Found.Add(Line);
            }
        }
        return Found;
    }

    void ExpectFailingStatementsWarnOnceAndLoseNothing(const std::string& ConnectionString,
                                                       const std::function<void()>& Fail,
                                                       const std::function<void()>& Mend);

    std::unique_ptr<FPostgresTestDatabase> Database;
};

TEST_F(PostgresLedgerTest, ASecondProcessSeesTheFirstsMinutesBudgetAndBonus)
{
    const FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    Play(600.0, &*Ann);
    const double FirstPlayed = Record.GetPlayedSecondsToday();
    ASSERT_GE(FirstPlayed, 590.0);
    ASSERT_TRUE(Ledger->SetBudgetMinutes(*Ann, 45));
    ASSERT_TRUE(Ledger->GrantBonusMinutes(*Ann, 15));
    StopLedger();
    EXPECT_EQ(ServerPlayed(), FirstPlayed);

    StartLedger();
    FPlayTimeLedgerUser& Again = Register(Ann);
    EXPECT_EQ(Again.GetPlayedSecondsToday(), FirstPlayed);
    const int32 Minutes = static_cast<int32>(FirstPlayed / 60.0);
    EXPECT_EQ(Again.GetPlayTimeMinutes(), Minutes);
    EXPECT_EQ(Ledger->GetMinutesLeftToday(*Ann), TOptional<int32>(45 + 15 - Minutes));
    Play(300.0, &*Ann);
    const double BothPlayed = Again.GetPlayedSecondsToday();
    EXPECT_GT(BothPlayed, FirstPlayed + 290.0);
    StopLedger();
    EXPECT_EQ(ServerPlayed(), BothPlayed);
}

TEST_F(PostgresLedgerTest, AnOutageWarnsOnceKeepsEverySecondAndEndsWithOneLine)
{
    const std::string Password = ServerPassword();
    StartLedgerOnStore(Database->ConnectionString("password=" + Password));
    const FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    FPlayTimeLedgerUser& Record = Register(Ann);
    Play(60.0, &*Ann);
    EXPECT_EQ(SyncPlayedToday(*Ann), Record.GetPlayedSecondsToday());
    EXPECT_EQ(ServerPlayed(), Record.GetPlayedSecondsToday());

    FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
    Control("stop -m immediate");
    const double BeforeOutage = Record.GetPlayedSecondsToday();
    Play(90.0, &*Ann);
    EXPECT_GE(Record.GetPlayedSecondsToday(), BeforeOutage + 89.0);
    EXPECT_EQ(SyncPlayedToday(*Ann), Record.GetPlayedSecondsToday()) << "what the server lacks is kept in memory";
    EXPECT_EQ(Warnings(Capture).Num(), 1);

    Control("start");
    StoreNow = StoreNow + FPostgresBackoff::MaxDelaySeconds;
    Play(30.0, &*Ann);
    EXPECT_EQ(SyncPlayedToday(*Ann), Record.GetPlayedSecondsToday());
    EXPECT_EQ(ServerPlayed(), Record.GetPlayedSecondsToday());
    const double Played = Record.GetPlayedSecondsToday();
    StopLedger();
    EXPECT_EQ(ServerPlayed(), Played);

    int NumAgain = 0;
    for (const FLogLine& Line : Capture.Lines())
    {
        const std::string Text = ToStd(Line.Text);
        EXPECT_EQ(Text.find(Password), std::string::npos) << Text;
        NumAgain += Text.find("writing to PostgreSQL") != std::string::npos ? 1 : 0;
    }
    ASSERT_EQ(Warnings(Capture).Num(), 1);
    EXPECT_NE(ToStd(Warnings(Capture)[0].Text).find("PostgreSQL"), std::string::npos);
    EXPECT_EQ(NumAgain, 1);
}

// A user who starts while the server is away starts from what this process knows; once the server
// is back, this process's seconds add to what others wrote meanwhile and overwrite none of it.
TEST_F(PostgresLedgerTest, SecondsCountedWhileTheServerWasAwayAddToItsTotal)
{
    const FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    StartLedger();
    FPlayTimeLedgerUser& Elsewhere = Register(Ann);
    Play(300.0, &*Ann);
    const double PlayedElsewhere = Elsewhere.GetPlayedSecondsToday();
    StopLedger();

    Control("stop -m immediate");
    StartLedgerOnStore(Database->ConnectionString());
    FPlayTimeLedgerUser& Here = Register(Ann);
    EXPECT_EQ(Here.GetPlayedSecondsToday(), PlayedElsewhere) << "the outbox's cache keeps the minutes last known";
    Play(120.0, &*Ann);
    Control("start");
    StoreNow = StoreNow + FPostgresBackoff::MaxDelaySeconds;
    Play(Settings.FlushIntervalSeconds, &*Ann);
    const double PlayedInAll = Here.GetPlayedSecondsToday();
    StopLedger();
    EXPECT_EQ(ServerPlayed(), PlayedInAll);
    EXPECT_GT(PlayedInAll, PlayedElsewhere + 120.0);
}

// The writer must send the batch whose answer was lost again as it was: merged with newer seconds
// under the old sequence, the server would take none of it and the newer seconds would be lost.
TEST_F(PostgresLedgerTest, AFlushWhoseAnswerWasLostIsNeitherCountedTwiceNorTakesNewerSecondsWithIt)
{
    FPostgresAnswerDroppingProxy Proxy(ServerSocketFolder(), 1);
    StartLedgerOnStore(Database->ConnectionString("host=" + Proxy.GetFolder()));
    const FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    FPlayTimeLedgerUser& Record = Register(Ann);
    Play(Settings.FlushIntervalSeconds, &*Ann);
    SyncPlayedToday(*Ann);
    ASSERT_EQ(Proxy.GetAnswersDropped(), 1);
    Proxy.SetDropEvery(0);
    // Still backing off: these seconds wait behind the batch in doubt.
    Play(Settings.FlushIntervalSeconds, &*Ann);
    SyncPlayedToday(*Ann);
    StoreNow = StoreNow + FPostgresBackoff::MaxDelaySeconds;
    Play(Settings.FlushIntervalSeconds, &*Ann);
    EXPECT_EQ(SyncPlayedToday(*Ann), Record.GetPlayedSecondsToday());
    const double Played = Record.GetPlayedSecondsToday();
    StopLedger();
    EXPECT_EQ(ServerPlayed(), Played);
}

TEST_F(PostgresLedgerTest, AConnectionThatCannotWorkWarnsOnceWithTheReasonAndCountingGoesOn)
{
    const std::string Role = "ptl_reader_" + Database->GetName();
    FPostgresTestDatabase::RunAsAdmin("CREATE ROLE " + Role + " LOGIN PASSWORD 'reader-password'");
    const struct
    {
        const char* Name;
        std::string Extra;
        const char* Reason;
    } Cases[] = {
        {"wrong password", "password=not-the-password", "password authentication failed"},
        {"missing database", "dbname=ptl_no_such_database", "does not exist"},
        {"unreachable host", "host=/nonexistent-ptl-folder", "No such file or directory"},
        {"schema refused", "user=" + Role + " password=reader-password", "permission denied"},
        {"unreadable string", "host", "cannot be read"},
    };
    const FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    for (const auto& Case : Cases)
    {
        Settings.ConnectionString = ToFString(Database->ConnectionString(Case.Extra));
        // Each case its own outbox: one case's minutes would otherwise be the next one's start.
        Settings.OutboxPath = Folder.FileText((std::string(Case.Name) + ".outbox.db").c_str());
        FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
        StartLedger();
        FPlayTimeLedgerUser& Record = Register(Ann);
        Play(180.0, &*Ann);
        EXPECT_EQ(Record.GetPlayTimeMinutes(), 2) << Case.Name;
        SyncPlayedToday(*Ann);
        const TArray<FLogLine> Found = Warnings(Capture);
        ASSERT_EQ(Found.Num(), 1) << Case.Name;
        const std::string Text = ToStd(Found[0].Text);
        EXPECT_NE(Text.find(Case.Reason), std::string::npos) << Case.Name << ": " << Text;
        EXPECT_EQ(Text.find("not-the-password"), std::string::npos) << Text;
        EXPECT_EQ(Text.find("reader-password"), std::string::npos) << Text;
        StopLedger();
    }
    EXPECT_EQ(Database->Query("SELECT (to_regclass('ledger_days') IS NULL)::text"), "true");
    FPostgresTestDatabase::RunAsAdmin("DROP ROLE " + Role);
}

// A server that hangs (its backend stopped) holds neither the writer nor the exit: shut-down gives
// up after ShutdownWaitSeconds, the seconds wait in the outbox, and the next run sends them once.
TEST_F(PostgresLedgerTest, AHungServerAtQuitHoldsTheExitNoLongerThanTheShutdownWaitAndNothingIsLost)
{
    Settings.ShutdownWaitSeconds = 1.0;
    const FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    Play(120.0, &*Ann);
    SyncPlayedToday(*Ann);
    const std::string Backend = Database->Query(
        "SELECT pid::text FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()");
    ASSERT_FALSE(Backend.empty());
    int Status = -1;
    RunCommand("kill -STOP " + Backend, &Status);
    ASSERT_EQ(Status, 0);
    Play(60.0, &*Ann);
    const double Played = Record.GetPlayedSecondsToday();
    FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
    const auto Start = std::chrono::steady_clock::now();
    StopLedger();
    const double Waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    RunCommand("kill -CONT " + Backend, &Status);
    EXPECT_LT(Waited, Settings.ShutdownWaitSeconds + 1.0);
    bool bToldWhere = false;
    for (const FLogLine& Line : Warnings(Capture))
    {
        bToldWhere |= ToStd(Line.Text).find("wait in the outbox") != std::string::npos;
    }
    EXPECT_TRUE(bToldWhere);

    StartLedger();
    EXPECT_EQ(Register(Ann).GetPlayedSecondsToday(), Played);
    StopLedger();
    EXPECT_EQ(ServerPlayed(), Played);
}

// With a server, its clock decides the day, whatever the device's says; tests trust the device only
// because the database is told to.
TEST_F(PostgresLedgerTest, TheServersClockDecidesTheDayUnlessTheDatabaseTrustsTheDevice)
{
    FPostgresTestDatabase::RunAsAdmin("ALTER DATABASE " + Database->GetName() + " RESET ptl.trusted_clock");
    const FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    SyncPlayedToday(*Ann);
    Play(4.0, &*Ann, 2.0);
    const FCalendarDay ServerDay = Ledger->GetCalendar().GetDay(static_cast<double>(std::time(nullptr)));
    ASSERT_NE(ServerDay, (FCalendarDay{2026, 12, 31})) << "the device's clock stands at 2026-12-31";
    EXPECT_EQ(Record.GetDay(), ServerDay);
    StopLedger();
    EXPECT_NE(Database->Query("SELECT day FROM ledger_days"), "2026-12-31");
}

// The ledger on PostgreSQL when statements fail on a connection that works (Fail until Mend): one
// Warning, every flush tries again, the game keeps its minutes from memory, and once the fault goes
// every second is written once.
void PostgresLedgerTest::ExpectFailingStatementsWarnOnceAndLoseNothing(const std::string& ConnectionString,
                                                                       const std::function<void()>& Fail,
                                                                       const std::function<void()>& Mend)
{
    StartLedgerOnStore(ConnectionString);
    const FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    FPlayTimeLedgerUser& Record = Register(Ann);
    Play(60.0, &*Ann);
    ASSERT_EQ(SyncPlayedToday(*Ann), Record.GetPlayedSecondsToday());
    const double BeforeFault = ServerPlayed();
    ASSERT_EQ(BeforeFault, Record.GetPlayedSecondsToday());

    FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
    Fail();
    for (int32 Flush = 0; Flush < 3; ++Flush)
    {
        Play(30.0, &*Ann);
        StoreNow = StoreNow + FPostgresBackoff::MaxDelaySeconds;
        EXPECT_EQ(SyncPlayedToday(*Ann), Record.GetPlayedSecondsToday()) << "what the server lacks is kept in memory";
    }
    Mend();
    EXPECT_EQ(ServerPlayed(), BeforeFault) << "nothing was written while the statements failed";
    EXPECT_EQ(Warnings(Capture).Num(), 1);

    StoreNow = StoreNow + FPostgresBackoff::MaxDelaySeconds;
    Play(30.0, &*Ann);
    EXPECT_EQ(SyncPlayedToday(*Ann), Record.GetPlayedSecondsToday());
    EXPECT_EQ(ServerPlayed(), Record.GetPlayedSecondsToday());
    const double Played = Record.GetPlayedSecondsToday();
    Service().UnregisterUser(*Ann);
    StopLedger();
    EXPECT_EQ(ServerPlayed(), Played) << "each second once";
}

// Another session holds the ledger's tables locked past the ledger's lock timeout.
TEST_F(PostgresLedgerTest, TablesLockedPastTheTimeoutWarnOnceAndNothingIsLostOnceTheLockGoes)
{
    FPostgresConnection Locker;
    // Short, so that a flush that waits on the lock fails soon rather than after the default 8 s.
    ExpectFailingStatementsWarnOnceAndLoseNothing(
        Database->ConnectionString("options='-c lock_timeout=100ms'"),
        [&] {
            Database->Open(Locker);
            ASSERT_TRUE(Locker.Execute("BEGIN").IsOk());
            ASSERT_TRUE(Locker.Execute("LOCK TABLE ledger_days, ledger_users IN ACCESS EXCLUSIVE MODE").IsOk());
        },
        [&] { ASSERT_TRUE(Locker.Execute("ROLLBACK").IsOk()); });
}

// The ledger's role loses its right to write the tables mid-session (to read them as well: the
// answers then come from memory), and gets it back.
TEST_F(PostgresLedgerTest, RightsRevokedMidSessionWarnOnceAndNothingIsLostOnceTheyAreGrantedAgain)
{
    // The role's name and password are the test's own constants.
    const std::string Player = "ptl_player_" + Database->GetName();
    FPostgresTestDatabase::RunAsAdmin("CREATE ROLE " + Player + " LOGIN PASSWORD 'player-password'");
    {
        FPostgresConnection Owner;
        Database->Open(Owner);
        FString Error;
        ASSERT_TRUE(FPostgresSchema::Install(Owner, Error)) << ToStd(Error);
    }
    const auto AsOwner = [this](const std::string& Sql) { Database->Query(Sql.c_str()); };
    AsOwner("GRANT USAGE, CREATE ON SCHEMA public TO " + Player);
    AsOwner("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + Player);
    for (const char* Rights : {"INSERT, UPDATE, DELETE", "SELECT, INSERT, UPDATE, DELETE"})
    {
        SCOPED_TRACE(Rights);
        const std::string OnTables = std::string(" ") + Rights + " ON ALL TABLES IN SCHEMA public ";
        ExpectFailingStatementsWarnOnceAndLoseNothing(
            Database->ConnectionString("user=" + Player + " password=player-password"),
            [&] { AsOwner("REVOKE" + OnTables + "FROM " + Player); },
            [&] { AsOwner("GRANT" + OnTables + "TO " + Player); });
    }
    AsOwner("DROP OWNED BY " + Player);
    FPostgresTestDatabase::RunAsAdmin("DROP ROLE " + Player);
}
} // namespace
