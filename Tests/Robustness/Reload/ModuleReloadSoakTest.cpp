// A thousand cycles of load, start-up, users, a pass with warnings, shut-down and unload of the
// PlayTimeLimit and PlayTimeLedger libraries, through the game module in SoakGame/ as an engine would
// run them; the ledger's records count into an in-memory store on its writer thread. Each cycle must
// unload the libraries for real and give back to FMemory everything it took.
#include "Config/ConfigCacheIni.h"
#include "Exec/SelfRegisteringExec.h"
#include "Features/ModularFeatures.h"
#include "HAL/Memory.h"
#include "Logging/OutputDeviceMemory.h"
#include "Logging/OutputDeviceRedirector.h"
#include "Misc/CoreLifecycle.h"
#include "Modules/ModuleManager.h"
#include "ReloadSupport.h"
#include "Ticker/Ticker.h"
#include "Time/PlatformTime.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace
{
double GNow = 1000.0;
double ReadClock()
{
    return GNow;
}

const char* const Libraries[] = {"OnlineSubsystem", "PlayTimeLimit", "PlayTimeLedger", "RobustnessSoakGame"};
const TCHAR* const ModulesInLoadOrder[] = {TEXT("OnlineSubsystem"), TEXT("PlayTimeLimit"), TEXT("PlayTimeLedger"),
                                           TEXT("RobustnessSoakGame")};

class ModuleReloadSoakTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FCoreLifecycle::Init();
        GConfig->LoadFromText(GEngineIni,
                              FString(TEXT("[PlayTimeLimit]\nbEnabled=True\n[PlayTimeLedger]\nbEnabled=True\n"
                                           "Database=:memory:\nUtcOffsetMinutes=0\nDailyMinutes=0\n")));
        FPlatformTime::SetSecondsSource(&ReadClock);
    }
    void TearDown() override
    {
        UnloadAll();
        FPlatformTime::SetSecondsSource(nullptr);
        FCoreLifecycle::Exit();
        for (void* Pin : Pins)
        {
            dlclose(Pin);
        }
    }

    static void UnloadAll()
    {
        for (auto Name = std::rbegin(ModulesInLoadOrder); Name != std::rend(ModulesInLoadOrder); ++Name)
        {
            FModuleManager::Get().UnloadModule(FName(*Name));
        }
    }

    static int32 Publications()
    {
        static const FName Feature(TEXT("OnlinePlayTimeLimit"));
        return IModularFeatures::Get().GetModularFeatureImplementationCount(Feature);
    }

    std::vector<void*> Pins;
};
} // namespace

TEST_F(ModuleReloadSoakTest, AThousandCyclesUnloadForRealAndGiveBackTheirMemory)
{
    constexpr int32 Cycles = 1000;
    constexpr int32 Players = 4;
    // Under ASan the libraries stay mapped (RTLD_NODELETE): a leak in them can then still be named.
    const bool bUnloadForReal = !PTL_TEST_UNDER_ASAN;
    if (!bUnloadForReal)
    {
        for (const char* Name : Libraries)
        {
            Pins.push_back(dlopen(ModuleLibraryPath(Name).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
            ASSERT_NE(Pins.back(), nullptr) << dlerror();
        }
        RecordProperty("dlclose", "skipped under AddressSanitizer");
    }

    const int32 TickersBefore = FTSTicker::GetCoreTicker().GetNumTickers();
    FMemoryCounters AfterFirstCycle;
    for (int32 Cycle = 0; Cycle < Cycles && !HasFailure(); ++Cycle)
    {
        SCOPED_TRACE(::testing::Message() << "cycle " << Cycle);
        // A pinned service keeps its last pass time: let more than a second go by.
        GNow += 10.0;
        const FMemoryCounters Before = FMemory::GetCounters();

        for (const TCHAR* Name : ModulesInLoadOrder)
        {
            ASSERT_NE(FModuleManager::Get().LoadModule(FName(Name)), nullptr);
        }
        EXPECT_EQ(Publications(), 1);
        // The service's check pass and the ledger's flush.
        EXPECT_EQ(FTSTicker::GetCoreTicker().GetNumTickers(), TickersBefore + 2);
        void* Game = dlopen(ModuleLibraryPath("RobustnessSoakGame").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(Game, nullptr);
        using FPlayFunction = int32 (*)(int32);
        const auto Play = reinterpret_cast<FPlayFunction>(dlsym(Game, "RobustnessSoakGame_Play"));
        dlclose(Game);
        ASSERT_NE(Play, nullptr);
        EXPECT_EQ(Play(Players), Players) << "one warning per user in the first pass";
        {
            // The records are the ledger's: its console lists each of them.
            FScopedLogCapture Status(FName(TEXT("LogPlayTimeLedger")));
            EXPECT_TRUE(FSelfRegisteringExec::StaticExec(nullptr, TEXT("PlayTimeLedger STATUS"), *GLog));
            EXPECT_EQ(Status.Texts().Num(), Players);
        }

        UnloadAll();
        EXPECT_EQ(FModuleManager::Get().GetNumLoadedModules(), 0);
        EXPECT_EQ(Publications(), 0);
        EXPECT_EQ(FTSTicker::GetCoreTicker().GetNumTickers(), TickersBefore);
        if (bUnloadForReal)
        {
            for (const char* Name : Libraries)
            {
                EXPECT_FALSE(IsLibraryMapped(Name)) << Name << " is still mapped after dlclose";
            }
        }

        const FMemoryCounters After = FMemory::GetCounters();
        if (Cycle == 0)
        {
            // The first cycle may leave what lives for the process: interned names, registry storage.
            AfterFirstCycle = After;
        }
        else
        {
            EXPECT_EQ(After.Allocations - Before.Allocations, After.Frees - Before.Frees)
                << "a cycle must free as many blocks as it allocates";
            EXPECT_EQ(After.Allocations - After.Frees, AfterFirstCycle.Allocations - AfterFirstCycle.Frees);
            // A pinned library keeps its one service, whose tier table every start-up extends by the
            // default tiers (they stay across a shut-down): only a real unload gives those bytes back.
            if (bUnloadForReal)
            {
                EXPECT_EQ(After.LiveBytes, AfterFirstCycle.LiveBytes);
            }
        }
    }
}
