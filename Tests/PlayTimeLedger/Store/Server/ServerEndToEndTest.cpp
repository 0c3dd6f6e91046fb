// The ledger as a device of a real ptl-server on loopback (its clock the device's, so the test's
// clocks decide): paired at the console with a parent's code, it reads the family's totals from two
// devices; revoked, it plays on from its cache and sends that play once when paired again; a flush
// whose answer is lost is counted once; play of a run that could not send it goes later, and so does
// play while the server is down; play the server refuses never holds up what follows; a request for
// more time answered on the parents' side, and a parent's grant, reach the running game; two devices
// of two games share the child's one day, each game's cap binding across the devices that run it.
#include "Modules/ModuleManager.h"
#include "Online/OnlineIdentity.h"
#include "Online/OnlineSubsystem.h"
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedger/Store/Server/HttpAnswerDroppingProxy.h"
#include "PlayTimeLedgerCommands.h"
#include "Server/Support/ServerProcess.h"

#include <chrono>
#include <thread>

namespace
{
const nlohmann::json AnnToday = {{"account", "Local:Ann"}, {"day", "2027-01-02"}};

class FServerEndToEndTest : public FPlayTimeLedgerTest
{
protected:
    void SetUp() override
    {
        FPlayTimeLedgerTest::SetUp();
        ASSERT_TRUE(Server.IsRunning()) << Server.ReadLog();
        ChildId = AddChild(
            Family.Parent,
            {{"name", "Ann"}, {"account", "Local:Ann"}, {"zone", "Europe/Berlin"}, {"budgets", {{"every_day", 60}}}});
        ASSERT_FALSE(ChildId.empty()) << Server.ReadLog();
        FModuleManager::Get().LoadModule(FName(TEXT("OnlineSubsystem")));
        Identity()->Login(0, FString(TEXT("Ann")));
        Settings.DailyMinutes = 120;
        Settings.Store = EPlayTimeLedgerStore::Server;
        Settings.ServerUrl = FString::Printf(TEXT("http://127.0.0.1:%d"), Server.GetPort());
        Settings.OutboxPath = Folder.FileText("outbox.db");
        Settings.DeviceTokenPath = Folder.FileText("device.token");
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
    void PairWithANewCode()
    {
        const FAnswer Code = Family.Parent.Post("/v1/pairing-codes", nlohmann::json::object());
        ASSERT_EQ(Code.Status, 201) << Code.Text;
        FPlayTimeLedgerCommands::Run(
            *Ledger, *(FString(TEXT("PAIR ")) + FString::FromUtf8(Code.Body.value("code", "").c_str())), *GLog);
        Sync();
    }
    // The tablet reports Ann's play today, of Title's game when one is named.
    void TabletPlays(double Seconds, const char* Title = "")
    {
        nlohmann::json Played = {{"account", "Local:Ann"}, {"day", "2027-01-02"}, {"seconds", Seconds}};
        if (*Title)
        {
            Played["title"] = Title;
        }
        const FAnswer Answer =
            Tablet.Post("/v1/device/flush", FlushBody(TabletSession, TabletSequence++, Now(), {Played}, {AnnToday}));
        ASSERT_EQ(Answer.Status, 200) << Answer.Text;
    }
    // Ann's seconds today across the family, as another device reads them.
    double FamilySeconds()
    {
        const FAnswer Answer =
            Tablet.Post("/v1/device/flush", FlushBody(TabletSession, TabletSequence++, Now(), {}, {AnnToday}));
        EXPECT_EQ(Answer.Status, 200) << Answer.Text;
        return Answer.Body.is_object() ? Answer.Body["users"][0]["day"].value("seconds", -1.0) : -1.0;
    }
    static double Now() { return FWallClock::UtcSeconds(); }
    TOptional<int32> MinutesLeft() const { return Ledger->GetMinutesLeftToday(*Ann); }

    // Saturday 2027-01-02, 11:51 in Berlin: the server's own tests' day.
    FScopedLedgerClocks ServerDay{TEXT("2027-01-02T10:51:00Z")};
    FServerProcess Server;
    FFamily Family = SignUpFamily(Server, "Hills", "parent@example.org");
    FApiClient Tablet = PairDevice(Server, Family.Parent, "Tablet");
    const std::string TabletSession = std::string(32, 'b');
    int64_t TabletSequence = 1;
    std::string ChildId;
    FUniqueNetIdPtr Ann;
};
} // namespace

TEST_F(FServerEndToEndTest, PairedTheLedgerSharesTheFamilysBudgetAcrossDevicesAndSurvivesARevocation)
{
    TabletPlays(1200.0);
    FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
    StartWithAnn();
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(120)) << "unpaired: the game's own budget";
    PairWithANewCode();
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(40)) << "the server's 60 less the tablet's 20 minutes";
    FPlayTimeLedgerCommands::Run(*Ledger, TEXT("GRANT 0 60"), *GLog);
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(40));

    Play(299.0, &*Ann);
    Sync();
    // What this device counted is on the server, and the tablet's is here: one account.
    const double Shared = FamilySeconds();
    EXPECT_GE(Shared, 1200.0 + 299.0);
    // The record holds what it counted since its last flush on top: the frames after it.
    EXPECT_NEAR(Shared, Ledger->FindUser(*Ann)->GetPlayedSecondsToday() - 2.0, 0.5);
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(35));

    const FAnswer Devices = Family.Parent.Get("/v1/devices");
    const std::string DeviceId = [&] {
        for (const nlohmann::json& Device : Devices.Body["devices"])
        {
            if (Device.value("name", "") != "Tablet")
            {
                return Device.value("id", std::string());
            }
        }
        return std::string();
    }();
    ASSERT_EQ(Family.Parent.Post("/v1/devices/" + DeviceId + "/revoke", nlohmann::json::object()).Status, 200);
    Play(119.0, &*Ann);
    Sync();
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(33)) << "counted on from the cache, never a fresh budget";
    EXPECT_EQ(FamilySeconds(), Shared);
    bool bNamed = false;
    for (const FLogLine& Line : Capture.Lines())
    {
        bNamed = bNamed || (Line.Verbosity == ELogVerbosity::Error &&
                            Line.Text.Contains(TEXT("this device is not paired or was revoked; pair it again")));
    }
    EXPECT_TRUE(bNamed);
    Sync();
    Sync();
    EXPECT_EQ(Server.CountLogLines("POST /v1/device/flush 401"), 1) << "a refused token is not sent again and again";

    PairWithANewCode();
    Sync();
    // The 120 s played while revoked, once, and the few frames of the Syncs since.
    EXPECT_NEAR(FamilySeconds(), Shared + 120.0 + 3.0, 2.5) << "the play while revoked, once";
    EXPECT_NEAR(FamilySeconds(), Ledger->FindUser(*Ann)->GetPlayedSecondsToday() - 2.0, 0.5);
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(33));
}

TEST_F(FServerEndToEndTest, ARequestAnsweredOnTheParentsSideReachesTheGameWithItsMinutes)
{
    StartWithAnn();
    PairWithANewCode();
    TArray<FPlayTimeLedgerTimeRequestAnswer> Answers;
    Ledger->OnTimeRequestAnswered.AddLambda(
        [&Answers](const FPlayTimeLedgerTimeRequestAnswer& Answer) { Answers.Add(Answer); });
    EXPECT_TRUE(Ledger->RequestMoreTime(*Ann, 20, FString(TEXT("one more match"))));
    Sync();
    const nlohmann::json Pending = Family.Parent.Get("/v1/requests?status=pending").Body["requests"];
    ASSERT_EQ(Pending.size(), 1u) << Server.ReadLog();
    EXPECT_EQ(Pending[0].value("note", ""), "one more match");
    const FAnswer Granted = Family.Parent.Post("/v1/requests/" + std::to_string(Pending[0].value("id", 0)) + "/answer",
                                               {{"decision", "grant"}, {"minutes", 15}, {"note", "then bed"}});
    ASSERT_EQ(Granted.Status, 200) << Granted.Text;
    Sync();
    Sync();
    ASSERT_EQ(Answers.Num(), 1);
    EXPECT_TRUE(Answers[0].bGranted);
    EXPECT_EQ(Answers[0].GrantedMinutes, 15);
    EXPECT_EQ(Answers[0].Note, FString(TEXT("then bed")));
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetBonusMinutesToday(), 15);
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(60 + 15 - 0));
}

TEST_F(FServerEndToEndTest, PlayOfAnUnpairedRunIsSentOnceLaterAndPlayTheServerRefusesNeverHoldsUpWhatFollows)
{
    StartWithAnn();
    Play(600.0, &*Ann);
    StopLedger();
    EXPECT_EQ(FamilySeconds(), 0.0);

    // Later that day, paired: the earlier run's play goes to the server once.
    ServerDay.Advance(3600.0);
    StartWithAnn();
    PairWithANewCode();
    Sync();
    EXPECT_NEAR(FamilySeconds(), 600.0, 1.0);
    const FAnswer Devices = Family.Parent.Get("/v1/devices");
    ASSERT_EQ(Devices.Body["devices"].size(), 2u);
    ASSERT_EQ(Family.Parent
                  .Post("/v1/devices/" + Devices.Body["devices"][1].value("id", std::string()) + "/revoke",
                        nlohmann::json::object())
                  .Status,
              200);
    Play(60.0, &*Ann);
    StopLedger();

    // Three days on the server takes no play for that day: it is dropped with one Error, and what is
    // played now is sent.
    ServerDay.Advance(3.0 * 86400.0);
    StartWithAnn();
    FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
    PairWithANewCode();
    Play(120.0, &*Ann);
    Sync();
    Sync();
    const FAnswer Today =
        Tablet.Post("/v1/device/flush", FlushBody(TabletSession, TabletSequence++, Now(), {},
                                                  {{{"account", "Local:Ann"}, {"day", "2027-01-05"}}}));
    EXPECT_NEAR(Today.Body["users"][0]["day"].value("seconds", -1.0), 120.0 + 2.0, 2.5) << Today.Text;
    int32 Dropped = 0;
    for (const FLogLine& Line : Capture.Lines())
    {
        Dropped += Line.Verbosity == ELogVerbosity::Error && Line.Text.Contains(TEXT("refused")) ? 1 : 0;
    }
    EXPECT_EQ(Dropped, 1);
}

TEST_F(FServerEndToEndTest, AFlushWhoseAnswerIsLostIsCountedOnce)
{
    FHttpAnswerDroppingProxy Proxy(Server.GetPort());
    Settings.ServerUrl = FString::Printf(TEXT("http://127.0.0.1:%d"), Proxy.GetPort());
    StartWithAnn();
    PairWithANewCode();
    Play(300.0, &*Ann);
    Proxy.DropNextPlayAnswer();
    Sync();
    EXPECT_EQ(Proxy.GetAnswersDropped(), 1);
    const double AfterLoss = FamilySeconds();
    EXPECT_GE(AfterLoss, 299.0) << "the server took the flush whose answer was lost";
    Sync();
    Sync();
    EXPECT_NEAR(FamilySeconds(), AfterLoss + 2.0, 1.5) << "its retry was not counted again";
    EXPECT_NEAR(FamilySeconds(), Ledger->FindUser(*Ann)->GetPlayedSecondsToday() - 1.0, 1.5);
}

TEST_F(FServerEndToEndTest, PlayWhileTheServerIsDownIsSentOnceWhenItIsBack)
{
    TabletPlays(1800.0);
    StartWithAnn();
    PairWithANewCode();
    const double Before = FamilySeconds();
    Server.Stop();
    Play(600.0, &*Ann);
    Sync();
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(30 - 10)) << "counted on from the cache";
    ASSERT_TRUE(Server.Start()) << Server.ReadLog();
    Sync();
    Sync();
    EXPECT_NEAR(FamilySeconds(), Before + 600.0 + 3.0, 1.0);
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(30 - 10));
}

TEST_F(FServerEndToEndTest, AParentsGrantReachesTheRunningGameWithinOneFlush)
{
    TabletPlays(1800.0);
    StartWithAnn();
    PairWithANewCode();
    ASSERT_EQ(MinutesLeft(), TOptional<int32>(30));
    ASSERT_EQ(Family.Parent.Post("/v1/children/" + ChildId + "/bonus", {{"minutes", 10}}).Status, 200);
    const int Flushes = Server.CountLogLines("POST /v1/device/flush ");
    Play(Settings.FlushIntervalSeconds, &*Ann);
    // The timed flush runs on the writer thread; frames of a hundredth of a second wait for its
    // answer, far fewer of them than the next flush is away.
    for (int Frame = 0; Frame < 500 && MinutesLeft() != TOptional<int32>(40); ++Frame)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Play(0.01, &*Ann, 0.01);
    }
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(40));
    EXPECT_EQ(Server.CountLogLines("POST /v1/device/flush "), Flushes + 1);
}

TEST_F(FServerEndToEndTest, TwoDevicesOfTwoGamesShareTheDayAndEachGamesCapBindsAcrossDevices)
{
    Settings.IdleTimeoutSeconds = 0.0;
    Settings.TitleDailyMinutes = 20;
    TabletPlays(15 * 60.0, "Racing");
    TabletPlays(5 * 60.0, "Puzzle");
    Settings.TitleId = FString(TEXT("Racing"));
    StartWithAnn();
    PairWithANewCode();
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(5)) << "Racing's 20 less the tablet's 15, within the day's 60 less 20";
    Play(5 * 60.0 + 4.0, &*Ann, 2.0);
    Sync();
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(0));
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetMinutesLeft().Binding, EPlayTimeLedgerLimit::Title);
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetRewardRate(), 0.0f);
    StopLedger();

    // A second device, running the other game: the day's total counts both, its cap only its own.
    Settings.TitleId = FString(TEXT("Puzzle"));
    Settings.DeviceTokenPath = Folder.FileText("second.token");
    Settings.OutboxPath = Folder.FileText("second-outbox.db");
    StartWithAnn();
    PairWithANewCode();
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetPlayTimeMinutes(), 25);
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(15)) << "Puzzle's 20 less the tablet's 5";
    Play(15 * 60.0 + 4.0, &*Ann, 2.0);
    Sync();
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(0));
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetMinutesLeft().Binding, EPlayTimeLedgerLimit::Title);
    EXPECT_NEAR(FamilySeconds(), 40 * 60.0, 12.0) << "both games, all three devices, in the day's one total";

    TArray<FPlayTimeLedgerDay> Days;
    TArray<FPlayTimeLedgerTitleDay> Titles;
    ASSERT_TRUE(Ledger->ReadHistory(*Ann, 1, Days, Titles));
    ASSERT_EQ(Titles.Num(), 2);
    EXPECT_EQ(Titles[0].Title, FString(TEXT("Puzzle")));
    EXPECT_NEAR(Titles[0].PlayedSeconds, 20 * 60.0, 8.0);
    EXPECT_EQ(Titles[1].Title, FString(TEXT("Racing")));
    EXPECT_NEAR(Titles[1].PlayedSeconds, 20 * 60.0, 8.0);
}
