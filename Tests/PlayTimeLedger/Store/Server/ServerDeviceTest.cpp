// The ledger as a device of a real ptl-server on loopback, its parents acting through the parents'
// API: play while the server is down sent once when it is back, and a parent's grant that reaches the
// running game within one flush. (Pairing, the family's totals, revocation, requests and lost answers:
// ServerEndToEndTest.cpp.)
#include "Modules/ModuleManager.h"
#include "Online/OnlineIdentity.h"
#include "Online/OnlineSubsystem.h"
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedgerCommands.h"
#include "Server/Support/ServerProcess.h"

#include <chrono>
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
        ChildId = AddChild(
            Hill.Parent,
            {{"name", "Ann"}, {"account", "Local:Ann"}, {"zone", "Etc/GMT-1"}, {"budgets", {{"every_day", 60}}}});
        ASSERT_FALSE(ChildId.empty()) << Server.ReadLog();
        // Another device of the family played half an hour today.
        FApiClient Tablet = PairDevice(Server, Hill.Parent, "Tablet");
        const nlohmann::json Played = {{"account", "Local:Ann"}, {"day", Today}, {"seconds", 1800}};
        ASSERT_EQ(Tablet.Post("/v1/device/flush", FlushBody(std::string(32, 'b'), 1, StartClock, {Played}, {})).Status,
                  200);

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
        FPlayTimeLedgerCommands::Run(
            *Ledger, *(FString(TEXT("PAIR ")) + FString::FromUtf8(MakePairingCode(Hill.Parent).c_str())), *GLog);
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
    FServerProcess Server;
    FFamily Hill = SignUpFamily(Server, "Hill", "hill.parent@example.org");
    std::string ChildId;
    FUniqueNetIdPtr Ann;
};
} // namespace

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
