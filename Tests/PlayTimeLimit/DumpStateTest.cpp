/*
 * Checks the log text that DumpState writes for the registered users: a Begin and an End line
 * around either "No users" or six lines per user in the order of the Users array. Reminders are
 * printed as the time left on the test clock, so the tests move that clock or shift a reminder to
 * get known values. The remaining tests set the log category just below and at Display, to pin
 * down which work is still done when nothing is written.
 */
#include "PlayTimeLimitTestSupport.h"

using ::testing::NiceMock;

namespace
{
class DumpStateTest : public FPlayTimeLimitServiceTest
{};
} // namespace

TEST_F(DumpStateTest, NoUsersGivesThreeLines)
{
    FScopedLogCapture Log;
    Service.DumpState();
    EXPECT_EQ(Log.Texts(), (TArray<FString>{TEXT("FPlayTimeLimitImpl::DumpState: Begin"), TEXT("No users"),
                                            TEXT("FPlayTimeLimitImpl::DumpState: End")}));
    for (const FLogLine& Line : Log.Lines())
    {
        EXPECT_EQ(Line.Verbosity, ELogVerbosity::Display);
    }
}

TEST_F(DumpStateTest, EveryUserGetsSixLinesInIndexOrder)
{
    Service.Initialize();
    FFakeUser& Ann = AddUser(TEXT("Ann"), true, 200, 1.0f);
    // Changed after registration, so the two rates differ in the dump: the last known one stays
    // 1.00 while the current one reads 1.50.
    Ann.Rate = 1.5f;
    AddUser(TEXT("Bob"), false, 12, 0.25f);
    // Already 90 seconds overdue. The clock moves 30 more before the dump, which gives the -120
    // expected below.
    AddUser(TEXT("Cid"), true, 400, 0.0f).NextNotificationTime = Clock.Get() - 90.0;
    // Keeps Ann's record alive while she is unregistered, so the same object can be added again.
    // Removal moves the last record into the free slot: Ann, Bob, Cid becomes Cid, Bob.
    const TSharedRef<FPlayTimeLimitUser> KeptAnn = Ann.AsShared();
    Service.UnregisterUser(*MakeId(TEXT("Ann")));
    Service.Users.Add(KeptAnn); // back at the end: Cid, Bob, Ann
    Clock.Advance(30.0);

    FScopedLogCapture Log;
    Service.DumpState();
    // Registration set Ann's reminder 1800 seconds ahead, and 30 of them have passed.
    const FString AnnReminder = FGenericPlatformTime::PrettyTime(1800.0 - 30.0);
    const FString CidReminder = FGenericPlatformTime::PrettyTime(-120.0);
    const TArray<FString> Expected = {
        TEXT("FPlayTimeLimitImpl::DumpState: Begin"),
        TEXT("  User [Cid]"),
        TEXT("    HasTimeLimit: [true]"),
        FString::Printf(TEXT("    NextNotificationTime: [%s]"), *CidReminder),
        TEXT("    LastKnownRewardRate: 0.00"),
        TEXT("    RewardRate: 0.00"),
        TEXT("    PlayTimeMinutes: 400"),
        TEXT("  User [Bob]"),
        TEXT("    HasTimeLimit: [false]"),
        TEXT("    NextNotificationTime: [n/a]"),
        TEXT("    LastKnownRewardRate: 0.25"),
        TEXT("    RewardRate: 0.25"),
        TEXT("    PlayTimeMinutes: 12"),
        TEXT("  User [Ann]"),
        TEXT("    HasTimeLimit: [true]"),
        FString::Printf(TEXT("    NextNotificationTime: [%s]"), *AnnReminder),
        TEXT("    LastKnownRewardRate: 1.00"),
        TEXT("    RewardRate: 1.50"),
        TEXT("    PlayTimeMinutes: 200"),
        TEXT("FPlayTimeLimitImpl::DumpState: End"),
    };
    EXPECT_EQ(Log.Texts(), Expected);
    // Both sides of the comparison above use PrettyTime, so a lost minus sign would go unnoticed
    // without this check.
    EXPECT_TRUE(CidReminder.StartsWith(TEXT("-"))) << "a passed reminder shows a negative duration";
}

TEST_F(DumpStateTest, AfterNotifyNowAnUnlimitedUserShowsAReminder)
{
    AddUser(TEXT("Bob"), false);
    Service.NotifyNow();
    FScopedLogCapture Log;
    Service.DumpState();
    // Begin, six lines for Bob and End. Index 3 is therefore his reminder line, after Begin, the
    // name and the limit.
    ASSERT_EQ(Log.Texts().Num(), 8);
    // NotifyNow set the reminder to the current time and the clock has not moved, so zero is left
    // instead of the "n/a" an unlimited user normally shows.
    EXPECT_EQ(Log.Texts()[3],
              FString::Printf(TEXT("    NextNotificationTime: [%s]"), *FGenericPlatformTime::PrettyTime(0.0)));
}

TEST_F(DumpStateTest, BelowDisplayNothingIsWrittenAndNoRecordIsAsked)
{
    Service.Initialize();
    auto* User = new NiceMock<FMockUser>(MakeId(TEXT("Ann")));
    // The limit has to be in place before RegisterUser, since only a limited user gets a reminder,
    // and the first half of this test needs one.
    ON_CALL(*User, HasTimeLimit()).WillByDefault(testing::Return(true));
    NextUser = User;
    Service.RegisterUser(*User->UserId);
    ASSERT_TRUE(User->NextNotificationTime.IsSet());

    // Placed after registration, so only calls made by the dumps count against the zero.
    EXPECT_CALL(*User, HasTimeLimit()).Times(0);
    EXPECT_CALL(*User, GetRewardRate()).Times(0);
    EXPECT_CALL(*User, GetPlayTimeMinutes()).Times(0);
    FScopedLogCapture Log;
    FScopedLogVerbosity Quiet(TEXT("LogPlayTimeLimit"), ELogVerbosity::Warning);
    const int32 ReadsBefore = FScopedTestClock::GetNumReads();
    const FMemoryCounters Before = FMemory::GetCounters();
    Service.DumpState();
    EXPECT_TRUE(Log.Lines().IsEmpty());
    EXPECT_EQ(FScopedTestClock::GetNumReads(), ReadsBefore + 1) << "the clock is read whatever the verbosity";
    EXPECT_GT(FMemory::GetCounters().Allocations, Before.Allocations) << "the reminder text is still built";

    // Without a reminder there is no duration to format, so the second dump must leave the
    // allocation count unchanged.
    User->NextNotificationTime.Reset();
    const FMemoryCounters BeforeUnset = FMemory::GetCounters();
    Service.DumpState();
    EXPECT_EQ(FMemory::GetCounters().Allocations, BeforeUnset.Allocations) << "n/a needs no text to be built";
}

TEST_F(DumpStateTest, AtDisplayEveryLineIsWritten)
{
    // Display is the lowest setting that still lets the dump through: Begin, End and six lines for
    // Ann make eight.
    FScopedLogVerbosity DisplayOnly(TEXT("LogPlayTimeLimit"), ELogVerbosity::Display);
    AddUser(TEXT("Ann"));
    FScopedLogCapture Log;
    Service.DumpState();
    EXPECT_EQ(Log.Lines().Num(), 8);
}
