// The ledger as a device of a real ptl-server on loopback, its parents acting through the parents'
// API: pairing at the console, the family's totals across two devices, each second sent once across
// a lost answer and a server restart, a revoked token refused while play goes on from the cache, a
// request answered by the parents, play of a time offline sent when the server is back, and a
// parent's grant that reaches the running game within one flush.
#include "Modules/ModuleManager.h"
#include "Online/OnlineIdentity.h"
#include "Online/OnlineSubsystem.h"
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedger/Store/Server/AnswerLosingRelay.h"
#include "PlayTimeLedgerCommands.h"
#include "Server/Support/ServerProcess.h"
#include "Store/Server/DeviceTokenFile.h"

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace
{
// The test's wall clock at the start: 2026-12-31T18:00:00Z, 19:00 of that day at UTC+1.
constexpr double StartClock = 1798740000.0;
constexpr const char* Today = "2026-12-31";
const char* const FlushCall = "POST /v1/device/flush ";

class FServerDeviceTest : public FPlayTimeLedgerTest
{
protected:
    void SetUp() override
    {
        FPlayTimeLedgerTest::SetUp();
        ASSERT_TRUE(Server.IsRunning()) << Server.ReadLog();
        ChildId = AddChild(Hill.Parent, {{"name", "Ann"},
                                         {"account", "Local:Ann"},
                                         {"zone", "Etc/GMT-1"},
                                         {"budgets", {{"every_day", 60}}}});
        ASSERT_FALSE(ChildId.empty()) << Server.ReadLog();
        // Another device of the family played half an hour today.
        FApiClient Tablet = PairDevice(Server, Hill.Parent, "Tablet");
        const nlohmann::json Played = {{"account", "Local:Ann"}, {"day", Today}, {"seconds", 1800}};
        ASSERT_EQ(Tablet.Post("/v1/device/flush", FlushBody(std::string(32, 'b'), 1, StartClock, {Played}, {})).Status, 200);

        FModuleManager::Get().LoadModule(FName(TEXT("OnlineSubsystem")));
        Identity()->Login(0, FString(TEXT("Ann")));
        Settings.DailyMinutes = 120;
        Settings.Store = EPlayTimeLedgerStore::Server;
        Settings.ServerUrl = FString::Printf(TEXT("http://127.0.0.1:%d"), Server.GetPort());
        Settings.OutboxPath = Folder.FileText("outbox.db");
        Settings.DeviceTokenPath = Folder.FileText("Saved/device.token");
    }
    void TearDown() override
    {
        FPlayTimeLedgerTest::TearDown();
        FModuleManager::Get().UnloadModule(FName(TEXT("OnlineSubsystem")));
    }

    static IOnlineIdentityPtr Identity() { return IOnlineSubsystem::Get(FName(TEXT("Local")))->GetIdentityInterface(); }

    void StartWithAnn()
    {
        StartLedger();
        Ann = Identity()->GetUniquePlayerId(0);
        Service().RegisterUser(*Ann);
    }
    // The writer has run what was queued, flushed and read back; the answer lands in the frame after.
    void Sync()
    {
        TArray<FPlayTimeLedgerDay> Days;
        EXPECT_TRUE(Ledger->ReadHistory(*Ann, 1, Days));
        Play(1.0, &*Ann);
    }
    void PairAtTheConsole()
    {
        FPlayTimeLedgerCommands::Run(*Ledger, *(FString(TEXT("PAIR ")) + FString::FromUtf8(MakePairingCode(Hill.Parent).c_str())));
        Sync();
    }
    TOptional<int32> MinutesLeft() const { return Ledger->GetMinutesLeftToday(*Ann); }

    // What all the family's devices counted today, as the parents see it.
    double Played()
    {
        const FAnswer History = Hill.Parent.Get("/v1/children/" + ChildId + "/history?days=7");
        for (const nlohmann::json& Day : History.Body.value("days", nlohmann::json::array()))
        {
            if (Day.value("day", "") == Today)
            {
                return Day.value("seconds", 0.0);
            }
        }
        return 0.0;
    }
    // The device the ledger paired as, as the parents see it (the other one is the tablet).
    std::string LedgerDeviceId()
    {
        for (const nlohmann::json& Device : Hill.Parent.Get("/v1/devices").Body.value("devices", nlohmann::json::array()))
        {
            if (Device.value("name", "") != "Tablet" && !Device.value("revoked", false))
            {
                return Device.value("id", "");
            }
        }
        return std::string();
    }

    FServerProcess Server;
    FFamily Hill = SignUpFamily(Server, "Hill", "hill.parent@example.org");
    std::string ChildId;
    FUniqueNetIdPtr Ann;
};
} // namespace

TEST_F(FServerDeviceTest, PairedAtTheConsoleTheDeviceFollowsTheFamilysTotalsAndSendsItsPlayOnceAcrossALostAnswerAndARestart)
{
    FAnswerLosingRelay Relay([this] { return Server.GetPort(); });
    Settings.ServerUrl = FString::FromUtf8(Relay.Url().c_str());
    FScopedLogCapture Capture;
    StartWithAnn();
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(120)) << "unpaired: the game's own budget, nothing fails open";
    PairAtTheConsole();

    FUtf8String Token;
    FString Error;
    ASSERT_TRUE(FDeviceTokenFile::Read(Settings.DeviceTokenPath, Token, Error));
    FApiClient Device(Server);
    Device.DeviceToken = Token.Get();
    EXPECT_EQ(Device.Get("/v1/device/children").Status, 200) << "the token file holds the server's token";
    struct stat Status;
    ASSERT_EQ(stat(Folder.File("Saved/device.token").c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 0777, 0600u);
    // The server's budget of 60 less the other device's 30 minutes.
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(30));

    Relay.LoseNextAnswer();
    Play(300.0, &*Ann);
    Sync();
    EXPECT_NEAR(Played(), 1800.0 + 301.0, 1.0) << "and the play counted";
    ASSERT_TRUE(Server.Restart()) << Server.ReadLog();
    Sync();
    Sync();
    EXPECT_NEAR(Played(), 1800.0 + 303.0, 1.0) << "the retry after the restart counted once";
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(25));
    StopLedger();
    EXPECT_NEAR(Played(), 1800.0 + 303.0, 1.0) << "each second once";
    bool bPaired = false;
    for (const FString& Line : Capture.Texts())
    {
        EXPECT_FALSE(Line.Contains(*FString::FromUtf8(Token.Get()))) << Line.ToUtf8().Get();
        bPaired = bPaired || Line.Contains(TEXT("PlayTimeLedger PAIR: this device is paired with the family \"Hill\""));
    }
    EXPECT_TRUE(bPaired);
}

TEST_F(FServerDeviceTest, ARevokedDeviceKeepsPlayingFromTheCacheAndSendsThatPlayOnceWhenPairedAgain)
{
    StartWithAnn();
    PairAtTheConsole();
    Play(120.0, &*Ann);
    Sync();
    const double Sent = Played();
    ASSERT_EQ(Hill.Parent.Post("/v1/devices/" + LedgerDeviceId() + "/revoke", nlohmann::json::object()).Status, 200);
    FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
    Play(240.0, &*Ann);
    Sync();
    const int FlushesAfterRefusal = Server.CountLogLines(FlushCall);
    EXPECT_EQ(Server.CountLogLines(std::string(FlushCall) + "401"), 1);
    Sync();
    Sync();
    EXPECT_EQ(Server.CountLogLines(FlushCall), FlushesAfterRefusal) << "a refused token is not sent again and again";
    bool bNamed = false;
    for (const FLogLine& Line : Capture.Lines())
    {
        bNamed = bNamed || (Line.Verbosity == ELogVerbosity::Error &&
                            Line.Text.Contains(TEXT("this device is not paired or was revoked; pair it again")));
    }
    EXPECT_TRUE(bNamed);
    // 30 before, 2 + 4 more minutes counted here, never a fresh budget.
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(30 - 2 - 4));
    EXPECT_EQ(Played(), Sent);

    PairAtTheConsole();
    Sync();
    EXPECT_NEAR(Played(), Sent + 240.0 + 4.0, 1.0);
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(30 - 2 - 4));
}

TEST_F(FServerDeviceTest, ARequestAnsweredByTheParentsReachesTheGameAndItsMinutes)
{
    StartWithAnn();
    PairAtTheConsole();
    TArray<FPlayTimeLedgerTimeRequestAnswer> Answers;
    Ledger->OnTimeRequestAnswered.AddLambda(
        [&Answers](const FPlayTimeLedgerTimeRequestAnswer& Answer) { Answers.Add(Answer); });
    FPlayTimeLedgerCommands::Run(*Ledger, TEXT("REQUEST 0 20 one more match"));
    Sync();
    const nlohmann::json Pending = Hill.Parent.Get("/v1/requests?status=pending").Body.value("requests", nlohmann::json::array());
    ASSERT_EQ(Pending.size(), 1u);
    EXPECT_EQ(Pending[0].value("minutes", 0), 20);
    EXPECT_EQ(Pending[0].value("note", ""), "one more match");
    Sync();
    EXPECT_TRUE(Answers.IsEmpty()) << "pending";

    const std::string Answer = "/v1/requests/" + std::to_string(Pending[0].value("id", 0)) + "/answer";
    ASSERT_EQ(Hill.Parent.Post(Answer, {{"decision", "grant"}, {"minutes", 15}, {"note", "then bed"}}).Status, 200);
    FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
    Sync();
    Sync();
    ASSERT_EQ(Answers.Num(), 1);
    EXPECT_TRUE(Answers[0].bGranted);
    EXPECT_EQ(Answers[0].GrantedMinutes, 15);
    EXPECT_EQ(Answers[0].AskedMinutes, 20);
    EXPECT_EQ(Answers[0].Note, FString(TEXT("then bed")));
    ASSERT_TRUE(Answers[0].UserId.IsValid());
    EXPECT_TRUE(*Answers[0].UserId == *Ann);
    EXPECT_TRUE(Capture.Texts().Contains(
        FString(TEXT("PlayTimeLedger: the parents granted [Local:Ann] 15 more minutes (asked 20): then bed"))));
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetBonusMinutesToday(), 15);
    Sync();
    EXPECT_EQ(Answers.Num(), 1) << "each answer once";
}

TEST_F(FServerDeviceTest, PlayWhileTheServerIsDownIsSentOnceWhenItIsBack)
{
    StartWithAnn();
    PairAtTheConsole();
    const double Before = Played();
    Server.Stop();
    Play(600.0, &*Ann);
    Sync();
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(30 - 10)) << "counted on from the cache";
    ASSERT_TRUE(Server.Start()) << Server.ReadLog();
    Sync();
    Sync();
    EXPECT_NEAR(Played(), Before + 600.0 + 3.0, 1.0);
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(30 - 10));
}

TEST_F(FServerDeviceTest, AParentsGrantReachesTheRunningGameWithinOneFlush)
{
    StartWithAnn();
    PairAtTheConsole();
    ASSERT_EQ(MinutesLeft(), TOptional<int32>(30));
    ASSERT_EQ(Hill.Parent.Post("/v1/children/" + ChildId + "/bonus", {{"minutes", 10}}).Status, 200);
    const int Flushes = Server.CountLogLines(FlushCall);
    Play(Settings.FlushIntervalSeconds, &*Ann);
    // The timed flush runs on the writer thread; frames of a hundredth of a second wait for its
    // answer, far fewer of them than the next flush is away.
    for (int Frame = 0; Frame < 500 && MinutesLeft() != TOptional<int32>(40); ++Frame)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Play(0.01, &*Ann, 0.01);
    }
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(40));
    EXPECT_EQ(Server.CountLogLines(FlushCall), Flushes + 1);
}
