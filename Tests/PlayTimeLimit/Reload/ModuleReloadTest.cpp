// Loads the PlayTimeLimit library by name, through a small game module, and unloads it for real, so
// that what lives as long as the library (the once-only range warning) starts fresh on every load.
#include "Config/ConfigCacheIni.h"
#include "Logging/LogCategoryRegistry.h"
#include "Logging/OutputDeviceMemory.h"
#include "Misc/CoreLifecycle.h"
#include "Modules/ModuleManager.h"
#include "Support/TestProcess.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace
{
// The whole line is compared, so the rate with its two decimals and the 42 minutes must match what
// the query in the game module produces.
const TCHAR* const RangeWarning = TEXT("GetRewardRate: Received RewardRate=1.50 (Expected range: [0.0, 1.0]). "
                                       "PlayTimeMinutes=42. Clamping to the expected range.");

class ModuleReloadTest : public ::testing::Test
{
protected:
    using FQueryFunction = float (*)(int32*);

    void SetUp() override
    {
        FCoreLifecycle::Init();
        GConfig->LoadFromText(GEngineIni, FString(TEXT("[PlayTimeLimit]\nbEnabled=True\n")));
    }
    // Also covers a test that stops early at an ASSERT with modules still loaded. After a full run
    // of the reload test it unloads the same names a second time.
    void TearDown() override
    {
        UnloadAll();
        FCoreLifecycle::Exit();
    }

    FQueryFunction LoadAll()
    {
        // The game module is loaded last and unloaded first, so the service library is present for
        // as long as the game module is.
        for (const TCHAR* Name : {TEXT("OnlineSubsystem"), TEXT("PlayTimeLimit"), TEXT("PlayTimeLimitTestGame")})
        {
            EXPECT_NE(FModuleManager::Get().LoadModule(FName(Name)), nullptr) << FString(Name).ToUtf8().Get();
        }
        void* Game = dlopen(ModuleLibraryPath("PlayTimeLimitTestGame").c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(Game, nullptr);
        auto Query = reinterpret_cast<FQueryFunction>(dlsym(Game, "PlayTimeLimitTestGame_QueryOutOfRangeRate"));
        // Gives back only the extra reference taken by dlopen; kept, it would hold the library in
        // memory after UnloadAll. The returned pointer stays usable until the module manager
        // unloads the game module.
        dlclose(Game);
        return Query;
    }

    static void UnloadAll()
    {
        for (const TCHAR* Name : {TEXT("PlayTimeLimitTestGame"), TEXT("PlayTimeLimit"), TEXT("OnlineSubsystem")})
        {
            FModuleManager::Get().UnloadModule(FName(Name));
        }
    }

    static int32 CountRangeWarnings(const FScopedLogCapture& Log)
    {
        int32 Count = 0;
        for (const FLogLine& Line : Log.Lines())
        {
            Count += Line.Text == FString(RangeWarning) ? 1 : 0;
        }
        return Count;
    }
};
} // namespace

TEST_F(ModuleReloadTest, TheRangeWarningIsWrittenOncePerLoadOfTheLibrary)
{
    for (int32 Load = 0; Load < 3; ++Load)
    {
        // Looked up again in each round, because UnloadAll leaves the previous address pointing
        // into an unloaded library.
        FQueryFunction Query = LoadAll();
        ASSERT_NE(Query, nullptr);
        FScopedLogCapture Log;
        int32 PlayTimeQueries = 0;
        // The stored 1.5 is clamped to 1.0 on both calls. The counter reads 1 and then 0, so it
        // holds the play-time queries of a single call and is not a running total.
        EXPECT_EQ(Query(&PlayTimeQueries), 1.0f);
        EXPECT_EQ(PlayTimeQueries, 1);
        EXPECT_EQ(Query(&PlayTimeQueries), 1.0f);
        EXPECT_EQ(PlayTimeQueries, 0) << "no second message, so no second play-time query";
        EXPECT_EQ(CountRangeWarnings(Log), 1) << "load " << Load;

        UnloadAll();
        // If the library stayed mapped, its once-only flag would survive and the next round would
        // find no warning.
        EXPECT_FALSE(IsLibraryMapped("PlayTimeLimit")) << "dlclose must really unload the library";
    }
}

TEST_F(ModuleReloadTest, BelowWarningTheFlagIsSetWithoutAMessage)
{
    FQueryFunction Query = LoadAll();
    ASSERT_NE(Query, nullptr);
    FScopedLogCapture Log;
    const FName Category(TEXT("LogPlayTimeLimit"));
    ASSERT_TRUE(FLogCategoryRegistry::Get().SetVerbosity(Category, ELogVerbosity::Error));
    int32 PlayTimeQueries = 0;
    EXPECT_EQ(Query(&PlayTimeQueries), 1.0f);
    EXPECT_EQ(PlayTimeQueries, 1) << "the play time is asked even though the message is not written";
    // Warnings can be written again from here, yet the second query adds none: the first one used
    // up the flag although its message was suppressed. The total therefore stays 0.
    FLogCategoryRegistry::Get().SetVerbosity(Category, ELogVerbosity::Log);
    EXPECT_EQ(Query(&PlayTimeQueries), 1.0f);
    EXPECT_EQ(CountRangeWarnings(Log), 0);
}
