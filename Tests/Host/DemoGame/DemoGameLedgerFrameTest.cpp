// The demo game with the ledger's records, loaded as ptl-host loads it (FHostModules, the real
// libraries of the bin folder, a database in a temporary folder): the frames in which the game tells
// the ledger who plays allocate nothing and take no lock, and the telling is what keeps a user
// counting.
#include "CalendarClock.h"
#include "Config/ConfigCacheIni.h"
#include "DemoGame.h"
#include "FrameLoop.h"
#include "GameClock.h"
#include "HAL/Memory.h"
#include "HostModules.h"
#include "HostPaths.h"
#include "Misc/CoreLifecycle.h"
#include "Support/LockCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
constexpr double StartUtc = 1798740000.0; // 2026-12-31T18:00:00Z

class DemoGameLedgerFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Folder = ::testing::TempDir() + "DemoGameLedgerFrameTest-" + std::to_string(getpid());
        ASSERT_EQ(std::system(("rm -rf '" + Folder + "' && mkdir -p '" + Folder + "'").c_str()), 0);
        FCoreLifecycle::Init();
        Set(TEXT("PlayTimeLimit"), TEXT("bEnabled"), TEXT("True"));
        Set(TEXT("PlayTimeLedger"), TEXT("bEnabled"), TEXT("True"));
        Set(TEXT("PlayTimeLedger"), TEXT("Database"), *FString::FromUtf8((Folder + "/Ledger.db").c_str()));
        Set(TEXT("PlayTimeLedger"), TEXT("UtcOffsetMinutes"), TEXT("0"));
        Set(TEXT("PlayTimeLedger"), TEXT("IdleTimeoutSeconds"), TEXT("60"));
        // No hand-over to the writer falls in the frames measured; its cost is the ledger's own row.
        Set(TEXT("PlayTimeLedger"), TEXT("FlushIntervalSeconds"), TEXT("300"));
        Set(TEXT("DemoGame"), TEXT("Records"), TEXT("Ledger"));
        ASSERT_TRUE(Modules.Load(FHostPaths::GetExecutableDirectory()));
        ASSERT_TRUE(Modules.GetGame()->LoginUser(0, FString(TEXT("Ann")), 0, true));
        ASSERT_TRUE(Modules.GetGame()->LoginUser(1, FString(TEXT("Bob")), 0, true));
    }

    void TearDown() override
    {
        Modules.UnloadAll();
        FCoreLifecycle::Exit();
        std::system(("rm -rf '" + Folder + "'").c_str());
    }

    static void Set(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value)
    {
        GConfig->SetString(Section, Key, Value, GEngineIni);
    }

    int32 MinutesOf(int32 LocalUserNum) const
    {
        for (const FDemoUserInfo& User : Modules.GetGame()->GetUsers())
        {
            if (User.LocalUserNum == LocalUserNum)
            {
                return User.PlayTimeMinutes;
            }
        }
        return -1;
    }

    std::string Folder;
    FGameClock Clock{60, 1.0};
    FCalendarClock Calendar{TOptional<double>(StartUtc)};
    FFrameLoop Frames{Clock};
    FHostModules Modules;
};
} // namespace

TEST_F(DemoGameLedgerFrameTest, FramesThatTellTheLedgerWhoPlaysAllocateNothingAndTakeNoLock)
{
    ASSERT_TRUE(Modules.GetGame()->SetUserAway(1, true));
    // Past the read of each user's day and Bob's idle timeout; the texts then stay as they are until
    // the second minute of play.
    Frames.RunFor(65.0);

    const FMemoryCounters Before = FMemory::GetCounters();
    int64 Locks = 0;
    {
        FScopedLockCount Count(Locks);
        Frames.RunFor(50.0);
    }
    const FMemoryCounters After = FMemory::GetCounters();
    EXPECT_EQ(After.Allocations - Before.Allocations, 0u);
    EXPECT_EQ(After.Frees - Before.Frees, 0u);
#if PTL_COUNTS_LOCKS
    EXPECT_EQ(Locks, 0);
#endif

    // Ann played every frame; Bob, away, stopped counting at his idle timeout.
    EXPECT_EQ(MinutesOf(0), 1);
    EXPECT_EQ(MinutesOf(1), 1);
    Frames.RunFor(60.0);
    EXPECT_EQ(MinutesOf(0), 2);
    EXPECT_EQ(MinutesOf(1), 1);
}
