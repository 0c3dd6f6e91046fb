/*
 * Tests the identity service of the "Local" online subsystem, which keeps one logged-in user per
 * local player number. The fixture starts the core, loads the online module and takes the identity
 * interface from it, then releases both in reverse order. The tests follow a user from login
 * through replacement to logout, and check that bad input is refused with a warning and that ids
 * already handed out stay usable.
 */
#include "Logging/OutputDeviceMemory.h"
#include "Misc/CoreLifecycle.h"
#include "Modules/ModuleManager.h"
#include "PlatformOnline.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
// Copies the text into a string of its own, so nothing points into the temporary conversion after
// the return.
std::string Utf8(const FString& Text)
{
    return Text.ToUtf8().Get();
}

class OnlineIdentityLocalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FCoreLifecycle::Init();
        // A failed ASSERT in SetUp skips the test body, so tests can use Identity without checking
        // it. TearDown still runs.
        ASSERT_NE(FModuleManager::Get().LoadModule(FOnlineSubsystemModule::GetModuleName()), nullptr);
        IOnlineSubsystem* Local = IOnlineSubsystem::Get(FName(TEXT("Local")));
        ASSERT_NE(Local, nullptr);
        Identity = Local->GetIdentityInterface();
        ASSERT_TRUE(Identity.IsValid());
    }

    void TearDown() override
    {
        // The fixture drops its reference first, so it holds no interface of the module while that
        // is being unloaded.
        Identity.Reset();
        FModuleManager::Get().UnloadModule(FOnlineSubsystemModule::GetModuleName());
    }

    IOnlineIdentityPtr Identity;
};

// MAX_LOCAL_PLAYERS itself is the first number past the valid range. The order matters: the log
// check below expects -1 at index 1.
const int32 BadNumbers[] = {INT_MIN, -1, MAX_LOCAL_PLAYERS, MAX_LOCAL_PLAYERS + 1, INT_MAX};
} // namespace

TEST_F(OnlineIdentityLocalTest, NobodyIsLoggedInAtFirst)
{
    // Runs one step past the valid range at both ends, so bad numbers must answer like empty ones.
    for (int32 Number = -1; Number <= MAX_LOCAL_PLAYERS; ++Number)
    {
        EXPECT_EQ(Identity->GetUniquePlayerId(Number), nullptr) << Number;
        EXPECT_TRUE(Identity->GetPlayerNickname(Number).IsEmpty()) << Number;
    }
}

TEST_F(OnlineIdentityLocalTest, LoginGivesAnIdOfTheNameForEveryValidNumber)
{
    // Other tests here use 7 as the last valid number and expect it in the warning text, so a
    // changed limit shows up here by name.
    EXPECT_EQ(MAX_LOCAL_PLAYERS, 8);
    for (int32 Number = 0; Number < MAX_LOCAL_PLAYERS; ++Number)
    {
        const FString Name = FString::Printf(TEXT("Player%d"), Number);
        ASSERT_TRUE(Identity->Login(Number, Name)) << Number;
        const FUniqueNetIdPtr Id = Identity->GetUniquePlayerId(Number);
        ASSERT_TRUE(Id.IsValid()) << Number;
        EXPECT_EQ(Utf8(Id->ToString()), Utf8(Name));
        EXPECT_EQ(Id->GetType(), FName(TEXT("Local")));
        // Compares the ids themselves, not the pointers: a separately created id of the same name
        // must be equal.
        EXPECT_TRUE(*Id == *FUniqueNetIdString::Create(Name));
        EXPECT_EQ(Utf8(Identity->GetPlayerNickname(Number)), Utf8(Name));
    }
    // Each number has its own user.
    EXPECT_FALSE(*Identity->GetUniquePlayerId(0) == *Identity->GetUniquePlayerId(1));
}

TEST_F(OnlineIdentityLocalTest, LoginRefusesBadNumbersAndEmptyNames)
{
    FScopedLogCapture Capture(FName(TEXT("LogOnline")));
    for (int32 Number : BadNumbers)
    {
        EXPECT_FALSE(Identity->Login(Number, TEXT("Alice"))) << Number;
        EXPECT_EQ(Identity->GetUniquePlayerId(Number), nullptr) << Number;
    }
    EXPECT_FALSE(Identity->Login(0, FString()));
    EXPECT_EQ(Identity->GetUniquePlayerId(0), nullptr);

    const TArray<FLogLine> Lines = Capture.Lines();
    // One warning for each of the five bad numbers plus one for the empty name makes six. The
    // ASSERT also guards the index into Lines below.
    ASSERT_EQ(Lines.Num(), static_cast<int32>(std::size(BadNumbers)) + 1);
    for (const FLogLine& Line : Lines)
    {
        EXPECT_EQ(Line.Verbosity, ELogVerbosity::Warning);
        EXPECT_TRUE(Line.Text.StartsWith(TEXT("Login: "))) << Utf8(Line.Text);
    }
    EXPECT_EQ(Utf8(Lines[1].Text), "Login: local user number -1 is not between 0 and 7");
}

TEST_F(OnlineIdentityLocalTest, LoggingInAgainReplacesTheUser)
{
    ASSERT_TRUE(Identity->Login(3, TEXT("Alice")));
    const FUniqueNetIdPtr First = Identity->GetUniquePlayerId(3);
    // No logout is needed in between; the second login takes over the number.
    ASSERT_TRUE(Identity->Login(3, TEXT("Bob")));
    const FUniqueNetIdPtr Second = Identity->GetUniquePlayerId(3);
    ASSERT_TRUE(Second.IsValid());
    EXPECT_EQ(Utf8(Second->ToString()), "Bob");
    // The id handed out before keeps naming the first user.
    EXPECT_EQ(Utf8(First->ToString()), "Alice");
    EXPECT_FALSE(*First == *Second);
}

TEST_F(OnlineIdentityLocalTest, LogoutEndsTheLoginOnce)
{
    ASSERT_TRUE(Identity->Login(0, TEXT("Alice")));
    ASSERT_TRUE(Identity->Login(7, TEXT("Zed")));
    const FUniqueNetIdPtr Held = Identity->GetUniquePlayerId(0);

    EXPECT_TRUE(Identity->Logout(0));
    EXPECT_EQ(Identity->GetUniquePlayerId(0), nullptr);
    EXPECT_TRUE(Identity->GetPlayerNickname(0).IsEmpty());
    EXPECT_FALSE(Identity->Logout(0)) << "already logged out";
    EXPECT_EQ(Utf8(Held->ToString()), "Alice") << "a held id outlives the login";
    EXPECT_NE(Identity->GetUniquePlayerId(7), nullptr) << "other users stay";

    EXPECT_FALSE(Identity->Logout(1)) << "never logged in";
    for (int32 Number : BadNumbers)
    {
        EXPECT_FALSE(Identity->Logout(Number)) << Number;
    }
    EXPECT_TRUE(Identity->Logout(7));
}

TEST_F(OnlineIdentityLocalTest, AnotherIdentityServiceOffersNoLocalLogin)
{
    // Overrides just the id lookup, so the calls below reach the interface's own defaults: login
    // and logout answer false and the nickname is empty.
    class FReadOnlyIdentity : public IOnlineIdentity
    {
    public:
        FUniqueNetIdPtr GetUniquePlayerId(int32) const override { return nullptr; }
    };
    FReadOnlyIdentity ReadOnly;
    EXPECT_FALSE(ReadOnly.Login(0, TEXT("Alice")));
    EXPECT_FALSE(ReadOnly.Logout(0));
    EXPECT_TRUE(ReadOnly.GetPlayerNickname(0).IsEmpty());
}
