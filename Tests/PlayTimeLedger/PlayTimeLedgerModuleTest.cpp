// The PlayTimeLedger module as the engine drives it: loaded by name, switched on by its INI key, the
// running ledger answered by Get() between start-up and shut-down, its console heard only then.
#include "Exec/SelfRegisteringExec.h"
#include "Logging/OutputDeviceRedirector.h"
#include "Modules/ModuleManager.h"
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"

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

TEST_F(FPlayTimeLedgerModuleTest, DisabledModuleRunsNoLedgerAndRefusesItsConsole)
{
    Load(FString(TEXT("[PlayTimeLedger]\nbEnabled=False\n")));
    EXPECT_EQ(FPlayTimeLedger::Get(), nullptr);

    FScopedLogCapture Capture;
    EXPECT_FALSE(Run(TEXT("PlayTimeLedger STATUS")));
    ASSERT_EQ(Capture.Lines().Num(), 1);
    EXPECT_EQ(Capture.Lines()[0].Verbosity, ELogVerbosity::Warning);
}
} // namespace
