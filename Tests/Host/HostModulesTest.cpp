#include "HostModules.h"
#include "DemoGame.h"
#include "Misc/CoreLifecycle.h"
#include "Modules/ModuleManager.h"
#include "Support/TestProcess.h"

#include <gtest/gtest.h>

#include <string>

// A library that vanished between start-up and a restart: the restart says it failed and leaves no
// game behind, so the host does not run the next lines against unloaded code.
TEST(HostModulesTest, ARestartThatCannotLoadEveryModuleAgainLeavesNoGame)
{
    const std::string Folder = ::testing::TempDir() + "HostModulesTest-" + std::to_string(getpid());
    std::string Links = "rm -rf '" + Folder + "' && mkdir -p '" + Folder + "'";
    for (const char* Name : {"OnlineSubsystem", "PlayTimeLimit", "PlayTimeLedger", "DemoGame"})
    {
        Links += " && ln -s '" + ModuleLibraryPath(Name) + "' '" + Folder + "/lib" + Name + ".so'";
    }
    ASSERT_EQ(std::system(Links.c_str()), 0);
    FCoreLifecycle::Init();
    FHostModules Modules;
    ASSERT_TRUE(Modules.Load(FString::FromUtf8(Folder.c_str())));
    EXPECT_NE(Modules.GetGame(), nullptr);
    EXPECT_EQ(FModuleManager::Get().GetNumLoadedModules(), 4);
    ASSERT_TRUE(Modules.Restart());
    EXPECT_NE(Modules.GetGame(), nullptr);

    ASSERT_EQ(std::remove((Folder + "/libDemoGame.so").c_str()), 0);
    EXPECT_FALSE(Modules.Restart());
    EXPECT_EQ(Modules.GetGame(), nullptr);
    EXPECT_TRUE(FModuleManager::Get().IsModuleLoaded(FName(TEXT("PlayTimeLedger")))) << "those before it stay";
    Modules.UnloadAll();
    EXPECT_EQ(FModuleManager::Get().GetNumLoadedModules(), 0);
    FCoreLifecycle::Exit();
    std::system(("rm -rf '" + Folder + "'").c_str());
}
