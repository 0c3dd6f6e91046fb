// The parent PIN's rules, step by step on a clock of the test's: locked with a hash until the PIN
// is given, open for ten minutes, five wrong PINs in a row lock it for five, no hash locks nothing.
#include "Guard/LedgerParentLock.h"
#include "PlayTimeLedger/Guard/TestPinHash.h"

#include <gtest/gtest.h>

TEST(FLedgerParentLockTest, FollowsThePinRulesStepByStep)
{
    FLedgerParentLock Lock(TestPinHash("2468"));
    ASSERT_TRUE(FLedgerParentLock::LooksLikeHash(TestPinHash("2468")));
    const struct
    {
        // Seconds since the start when the step happens.
        double At;
        // Null: only look whether it is open.
        const TCHAR* Pin;
        EParentUnlock Outcome;
        bool bOpenAfter;
        int32 TriesLeft;
    } Steps[] = {
        {0.0, nullptr, EParentUnlock::NotGuarded, false, 0},
        {1.0, TEXT("2468"), EParentUnlock::Unlocked, true, 0},
        {1.0 + 599.0, nullptr, EParentUnlock::NotGuarded, true, 0},
        {1.0 + 600.0, nullptr, EParentUnlock::NotGuarded, false, 0},
        // Four wrong in a row still leave a try; a right one then resets the count.
        {700.0, TEXT("1111"), EParentUnlock::WrongPin, false, 4},
        {701.0, TEXT("2469"), EParentUnlock::WrongPin, false, 3},
        {702.0, TEXT(""), EParentUnlock::WrongPin, false, 2},
        {703.0, TEXT("24680"), EParentUnlock::WrongPin, false, 1},
        {704.0, TEXT("2468"), EParentUnlock::Unlocked, true, 0},
        // A wrong PIN while open locks again at once.
        {705.0, TEXT("0000"), EParentUnlock::WrongPin, false, 4},
        {706.0, TEXT("0000"), EParentUnlock::WrongPin, false, 3},
        {707.0, TEXT("0000"), EParentUnlock::WrongPin, false, 2},
        {708.0, TEXT("0000"), EParentUnlock::WrongPin, false, 1},
        {709.0, TEXT("0000"), EParentUnlock::LockedOut, false, 0},
        // Locked out: not even the right PIN is tried, until five minutes have passed.
        {710.0, TEXT("2468"), EParentUnlock::LockedOut, false, 0},
        {709.0 + 299.0, TEXT("2468"), EParentUnlock::LockedOut, false, 0},
        {709.0 + 300.0, TEXT("2468"), EParentUnlock::Unlocked, true, 0},
    };
    for (const auto& Step : Steps)
    {
        SCOPED_TRACE(testing::Message() << "at " << Step.At << " s");
        if (Step.Pin)
        {
            const FParentUnlockResult Result = Lock.Unlock(FString(Step.Pin), Step.At);
            EXPECT_EQ(Result.Outcome, Step.Outcome);
            EXPECT_EQ(Result.TriesLeft, Step.TriesLeft);
        }
        EXPECT_EQ(Lock.IsOpen(Step.At), Step.bOpenAfter);
    }
}

TEST(FLedgerParentLockTest, NoHashLocksNothingAndATextThatIsNoHashOpensForNoPin)
{
    FLedgerParentLock Open{FString()};
    EXPECT_FALSE(Open.IsGuarding());
    EXPECT_TRUE(Open.IsOpen(0.0));
    EXPECT_EQ(Open.Unlock(FString(TEXT("anything")), 0.0).Outcome, EParentUnlock::NotGuarded);

    const FString Broken = FString(TEXT("$argon2id$v=19$not a hash"));
    FLedgerParentLock Closed(Broken);
    EXPECT_TRUE(Closed.IsGuarding());
    EXPECT_FALSE(Closed.IsOpen(0.0));
    for (const TCHAR* Pin : {TEXT(""), TEXT("$argon2id$v=19$not a hash"), TEXT("0")})
    {
        EXPECT_NE(Closed.Unlock(FString(Pin), 0.0).Outcome, EParentUnlock::Unlocked) << FString(Pin).ToUtf8().Get();
    }
    EXPECT_FALSE(FLedgerParentLock::LooksLikeHash(FString(TEXT("2468"))));
    EXPECT_FALSE(FLedgerParentLock::LooksLikeHash(FString(TEXT("$argon2i$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"))));
}
