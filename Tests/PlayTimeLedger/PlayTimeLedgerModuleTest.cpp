// The PlayTimeLedger module as the engine drives it: loaded by name, switched on by its INI key, the
// running ledger answered by Get() between start-up and shut-down, its console heard only then.
#include "Exec/SelfRegisteringExec.h"
#include "Logging/OutputDeviceRedirector.h"
#include "Modules/ModuleManager.h"
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "Store/LedgerStore.h"

namespace
{
class FPlayTimeLedgerModuleTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        FModuleManager::Get().UnloadModule(FName(TEXT("PlayTimeLedger")));
        FModuleManager::Get().UnloadModule(FName(TEXT("OnlineSubsystem")));
        FCoreLifecycle::Exit();
    }

    void Load(const FString& Ini)
    {
        FCoreLifecycle::Init();
        GConfig->LoadFromText(GEngineIni, Ini);
        FModuleManager::Get().LoadModule(FName(TEXT("OnlineSubsystem")));
        ASSERT_NE(FModuleManager::Get().LoadModule(FName(TEXT("PlayTimeLedger"))), nullptr);
    }

    static bool Run(const TCHAR* Line) { return FSelfRegisteringExec::StaticExec(nullptr, Line, *GLog); }

    FScopedLedgerClocks Clocks;
    FTempFolder Folder;
};

TEST_F(FPlayTimeLedgerModuleTest, EnabledModuleRunsTheLedgerUntilItIsUnloaded)
{
    Load(FString(TEXT("[PlayTimeLedger]\nbEnabled=True\nDatabase=")) + Folder.FileText("Saved/ledger.db"));
    ASSERT_NE(FPlayTimeLedger::Get(), nullptr);

    FScopedLogCapture Capture;
    EXPECT_TRUE(Run(TEXT("PlayTimeLedger STATUS")));
    ASSERT_EQ(Capture.Texts().Num(), 1);
    EXPECT_EQ(Capture.Texts()[0], FString(TEXT("No users")));

    FModuleManager::Get().UnloadModule(FName(TEXT("PlayTimeLedger")));
    EXPECT_EQ(FPlayTimeLedger::Get(), nullptr);
    // The writer opened the file (the folder made on the way) and closed it at shut-down.
    EXPECT_EQ(access(Folder.File("Saved/ledger.db").c_str(), R_OK), 0);
}

TEST_F(FPlayTimeLedgerModuleTest, ShutDownTakesItsRecordsOutOfTheServiceAndKeepsTheirTime)
{
    const FString Database = Folder.FileText("ledger.db");
    Load(FString(TEXT("[PlayTimeLedger]\nbEnabled=True\nUtcOffsetMinutes=0\nDatabase=")) + Database);
    FPlayTimeLimitImpl& Service = FPlayTimeLimitImpl::Get();
    Service.OnRequestCreateUser.BindRaw(FPlayTimeLedger::Get(), &FPlayTimeLedger::CreateUserRecord);
    const FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    Service.RegisterUser(*Ann);
    ASSERT_EQ(Service.Users.Num(), 1);
    for (int32 Pass = 0; Pass < 30; ++Pass)
    {
        Clocks.Advance(2.0);
        Service.Tick(2.0f);
    }

    // The records' code goes with the library: none may stay behind in the service, nor the binding.
    FModuleManager::Get().UnloadModule(FName(TEXT("PlayTimeLedger")));
    EXPECT_EQ(Service.Users.Num(), 0);
    EXPECT_FALSE(Service.OnRequestCreateUser.IsBound());
    Service.LastTickTime = 0.0;

    FLedgerUserSnapshot Snapshot;
    FString Error;
    ASSERT_TRUE(FLedgerStoreSeam::MakeStore(MakeTestSettings(Database))
                    ->ReadUser(FString(TEXT("Local:Ann")), {2026, 12, 31}, Snapshot, Error));
    EXPECT_NEAR(Snapshot.Requested.PlayedSeconds, 60.0, 2.0);
}

TEST_F(FPlayTimeLedgerModuleTest, DisabledModuleRunsNoLedgerAndRefusesItsConsole)
{
    Load(FString(TEXT("[PlayTimeLedger]\nbEnabled=False\n")));
    EXPECT_EQ(FPlayTimeLedger::Get(), nullptr);

    FScopedLogCapture Capture;
    EXPECT_FALSE(Run(TEXT("PlayTimeLedger STATUS")));
    ASSERT_EQ(Capture.Lines().Num(), 1);
    EXPECT_EQ(Capture.Lines()[0].Verbosity, ELogVerbosity::Warning);
}

// The host echoes and records console lines through this: a PIN or a pairing code must not show.
TEST_F(FPlayTimeLedgerModuleTest, LinesWithAPinOrAPairingCodeAreShownWithoutThem)
{
    Load(FString(TEXT("[PlayTimeLedger]\nbEnabled=False\n")));
    const struct
    {
        const TCHAR* Line;
        const TCHAR* Shown;
    } Cases[] = {
        {TEXT("PlayTimeLedger UNLOCK 73914"), TEXT("PlayTimeLedger UNLOCK ***")},
        {TEXT("playtimeledger   pair K7Q2-9XPM"), TEXT("playtimeledger   pair ***")},
        {TEXT("PlayTimeLedger UNLOCK"), TEXT("PlayTimeLedger UNLOCK ***")},
        {TEXT("PlayTimeLedger GRANT 0 15"), TEXT("PlayTimeLedger GRANT 0 15")},
        {TEXT("PlayTimeLedger UNLOCKED 73914"), TEXT("PlayTimeLedger UNLOCKED 73914")},
        {TEXT("Unlock 73914"), TEXT("Unlock 73914")},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(FSelfRegisteringExec::MaskSecretArguments(FString(Case.Line)), FString(Case.Shown));
    }
}
} // namespace
