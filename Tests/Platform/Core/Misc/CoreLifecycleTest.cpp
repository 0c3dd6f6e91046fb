#include "Misc/CoreLifecycle.h"

#include "Config/ConfigCacheIni.h"

#include "Platform/Core/Strings/StringPrinters.h"

#include <gtest/gtest.h>

namespace
{
// Puts GConfig back the way the test found it, for tests that run after this one.
class CoreLifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override { bWasUp = GConfig != nullptr; }
    void TearDown() override
    {
        if (bWasUp)
        {
            FCoreLifecycle::Init();
        }
        else
        {
            FCoreLifecycle::Exit();
        }
    }
    bool bWasUp = false;
};
} // namespace

TEST_F(CoreLifecycleTest, InitAndExitAreIdempotent)
{
    FCoreLifecycle::Exit();
    FCoreLifecycle::Exit(); // nothing to destroy
    EXPECT_EQ(GConfig, nullptr);

    FCoreLifecycle::Init();
    ASSERT_NE(GConfig, nullptr);
    EXPECT_EQ(GEngineIni, FString(TEXT("Engine")));
    FConfigCacheIni* const First = GConfig;
    GConfig->SetBool(TEXT("PlayTimeLimit"), TEXT("bEnabled"), true, GEngineIni);

    FCoreLifecycle::Init(); // keeps what is there
    EXPECT_EQ(GConfig, First);
    bool bEnabled = false;
    EXPECT_TRUE(GConfig->GetBool(TEXT("PlayTimeLimit"), TEXT("bEnabled"), bEnabled, GEngineIni));
    EXPECT_TRUE(bEnabled);

    FCoreLifecycle::Exit();
    EXPECT_EQ(GConfig, nullptr);
    EXPECT_EQ(GEngineIni, FString(TEXT("Engine")));

    FCoreLifecycle::Init(); // a fresh, empty cache
    ASSERT_NE(GConfig, nullptr);
    EXPECT_FALSE(GConfig->HasFile(GEngineIni));
}
