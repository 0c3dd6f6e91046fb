// The ledger as a device of a family server that answers on loopback (DeviceApiStandIn.h): pairing at
// the console, the family's totals read back, a revoked token refused while play goes on from the
// cache and is sent once after pairing again, a request for more time answered by the parents.
#include "Modules/ModuleManager.h"
#include "Online/OnlineIdentity.h"
#include "Online/OnlineSubsystem.h"
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedger/Store/Server/DeviceApiStandIn.h"
#include "PlayTimeLedgerCommands.h"
#include "Store/Server/DeviceTokenFile.h"

#include <sys/stat.h>

namespace
{
class FServerDeviceTest : public FPlayTimeLedgerTest
{
protected:
    void SetUp() override
    {
        FPlayTimeLedgerTest::SetUp();
        FModuleManager::Get().LoadModule(FName(TEXT("OnlineSubsystem")));
        Identity()->Login(0, FString(TEXT("Ann")));
        Settings.DailyMinutes = 120;
        Settings.Store = EPlayTimeLedgerStore::Server;
        Settings.ServerUrl = FString::FromUtf8(Server.Url().c_str());
        Settings.OutboxPath = Folder.FileText("outbox.db");
        Settings.DeviceTokenPath = Folder.FileText("Saved/device.token");
        // Another device of the family played half an hour today (2026-12-31 at UTC+1).
        Server.AddPlayed("2026-12-31", 1800.0);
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
        FPlayTimeLedgerCommands::Run(*Ledger, TEXT("PAIR K7Q2-9XPM"));
        Sync();
    }
    TOptional<int32> MinutesLeft() const { return Ledger->GetMinutesLeftToday(*Ann); }

    FDeviceApiStandIn Server;
    FUniqueNetIdPtr Ann;
};
} // namespace

TEST_F(FServerDeviceTest, PairedAtTheConsoleTheDeviceFollowsTheFamilysTotalsAndSendsItsPlayOnceEvenWhenAnAnswerIsLost)
{
    FScopedLogCapture Capture;
    StartWithAnn();
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(120)) << "unpaired: the game's own budget, nothing fails open";
    PairAtTheConsole();

    FUtf8String Token;
    FString Error;
    ASSERT_TRUE(FDeviceTokenFile::Read(Settings.DeviceTokenPath, Token, Error));
    EXPECT_EQ(Server.LastAuthorization(), std::string("Bearer ") + Token.Get());
    struct stat Status;
    ASSERT_EQ(stat(Folder.File("Saved/device.token").c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 0777, 0600u);
    // The server's budget of 60 less the other device's 30 minutes.
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(30));

    Server.LoseNextAnswer();
    Play(300.0, &*Ann);
    Sync();
    Sync();
    EXPECT_NEAR(Server.Played("2026-12-31"), 1800.0 + 302.0, 1.0);
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(25));
    StopLedger();
    EXPECT_NEAR(Server.Played("2026-12-31"), 1800.0 + 302.0, 1.0) << "each second once";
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
    const double Sent = Server.Played("2026-12-31");
    Server.Revoke();
    FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
    Play(240.0, &*Ann);
    Sync();
    const int32 FlushesAfterRefusal = Server.NumFlushes();
    Sync();
    Sync();
    EXPECT_EQ(Server.NumFlushes(), FlushesAfterRefusal) << "a refused token is not sent again and again";
    bool bNamed = false;
    for (const FLogLine& Line : Capture.Lines())
    {
        bNamed = bNamed || (Line.Verbosity == ELogVerbosity::Error &&
                            Line.Text.Contains(TEXT("this device is not paired or was revoked; pair it again")));
    }
    EXPECT_TRUE(bNamed);
    // 30 before, 2 + 4 more minutes counted here, never a fresh budget.
    EXPECT_EQ(MinutesLeft(), TOptional<int32>(30 - 2 - 4));
    EXPECT_EQ(Server.Played("2026-12-31"), Sent);

    PairAtTheConsole();
    Sync();
    EXPECT_NEAR(Server.Played("2026-12-31"), Sent + 240.0 + 4.0, 1.0);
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
    ASSERT_EQ(Server.NumRequests(), 1u);
    Sync();
    EXPECT_TRUE(Answers.IsEmpty()) << "pending";

    Server.AnswerLatestRequest(true, 15, "then bed");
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
