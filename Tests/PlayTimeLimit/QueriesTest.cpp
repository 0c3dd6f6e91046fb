/*
 * Checks the answers to time-limit, play-time and reward-rate queries for registered and
 * unregistered ids, together with the log lines they cause. Fake records supply known answers, and
 * a counting id reveals whether a message was built at all. The reward rate takes its own path: it
 * comes from the rate stored in the base record, clamped on the way out, and not from the record's
 * virtual getter.
 */
#include "PlayTimeLimitTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
class QueriesTest : public FPlayTimeLimitServiceTest
{};

// An id that counts how often its text form is built.
class FCountingId : public FUniqueNetId
{
public:
    // Asks only the other id for its text, so a comparison made on this id does not raise its own
    // count.
    bool Compare(const FUniqueNetId& Other) const override { return Other.ToString() == FString(TEXT("x")); }
    FString ToString() const override
    {
        ++ToStringCalls;
        return FString(TEXT(""));
    }
    FName GetType() const override { return FName(TEXT("Counting")); }
    // Mutable because ToString is const in the interface and still has to count.
    mutable int32 ToStringCalls = 0;
};
} // namespace

TEST_F(QueriesTest, UnregisteredIdsAnswerNeutrallyAfterAWarning)
{
    FScopedLogCapture Log;
    const FUniqueNetIdRef Nobody = MakeId(TEXT("Nobody"));
    EXPECT_FALSE(Service.HasTimeLimit(*Nobody));
    EXPECT_EQ(Service.GetPlayTimeMinutes(*Nobody), 0);
    EXPECT_EQ(Service.GetRewardRate(*Nobody), 1.0f);
    // Comparing whole arrays checks number and order too: one warning per query, in the order of
    // the calls above.
    const TArray<FString> Expected = {
        TEXT("HasTimeLimit: UserId [Nobody] is not registered"),
        TEXT("GetPlayTimeMinutes: UserId [Nobody] is not registered"),
        TEXT("GetRewardRate: UserId [Nobody] is not registered"),
    };
    EXPECT_EQ(Log.Texts(), Expected);
    for (const FLogLine& Line : Log.Lines())
    {
        EXPECT_EQ(Line.Verbosity, ELogVerbosity::Warning);
        EXPECT_EQ(Line.Category, FName(TEXT("LogPlayTimeLimit")));
    }
}

TEST_F(QueriesTest, MessagesBelowTheCategoryVerbosityAreNotBuilt)
{
    FCountingId Id;
    FScopedLogCapture Log;
    {
        FScopedLogVerbosity Quiet(TEXT("LogPlayTimeLimit"), ELogVerbosity::Error);
        Service.HasTimeLimit(Id);
        Service.GetPlayTimeMinutes(Id);
        Service.GetRewardRate(Id);
        Service.UnregisterUser(Id);
    }
    EXPECT_EQ(Id.ToStringCalls, 0);
    EXPECT_TRUE(Log.Lines().IsEmpty());
    {
        FScopedLogVerbosity WarningsOnly(TEXT("LogPlayTimeLimit"), ELogVerbosity::Warning);
        Service.UnregisterUser(Id);
        EXPECT_EQ(Id.ToStringCalls, 0) << "the Log message is below Warning";
        Service.HasTimeLimit(Id);
    }
    EXPECT_EQ(Id.ToStringCalls, 1);
    EXPECT_EQ(Log.Texts(), (TArray<FString>{TEXT("HasTimeLimit: UserId [] is not registered")}));
}

TEST_F(QueriesTest, QueriesAnswerFromTheRecord)
{
    // The 321 minutes differ both from the fake's default and from the 0 that an unregistered id
    // gets, so the answer must come from this record.
    AddUser(TEXT("Ann"), false, 321, 0.25f);
    EXPECT_FALSE(Service.HasTimeLimit(*MakeId(TEXT("Ann"))));
    EXPECT_EQ(Service.GetPlayTimeMinutes(*MakeId(TEXT("Ann"))), 321);
}

TEST_F(QueriesTest, RewardRateIsTheStoredRateClamped)
{
    // Run in a process where the out-of-range warning may already have been written: only the values
    // are checked here; the once-per-load message has its own test with a freshly loaded library.
    const float Infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        float Stored;
        float Expected;
    } Cases[] = {
        {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {1.5f, 1.0f}, {-0.25f, 0.0f}, {Infinity, 1.0f}, {-Infinity, 0.0f},
    };
    FFakeUser& User = AddUser(TEXT("Ann"), true, 10, 0.75f);
    FScopedLogCapture Log;
    for (const auto& Case : Cases)
    {
        // Writing the field directly lets one registered user serve every case. The check after
        // the query shows that clamping 1.5 to 1.0, for example, leaves 1.5 in the record.
        User.LastKnownRewardRate = Case.Stored;
        EXPECT_EQ(Service.GetRewardRate(*MakeId(TEXT("Ann"))), Case.Expected) << "stored " << Case.Stored;
        EXPECT_EQ(User.LastKnownRewardRate, Case.Stored) << "the clamped rate is never stored";
    }
    // NaN compares false with both bounds, so it is neither below 0 nor above 1 and comes back
    // unchanged. It is also unequal to itself, hence std::isnan instead of EXPECT_EQ.
    User.LastKnownRewardRate = std::numeric_limits<float>::quiet_NaN();
    const int32 LinesBefore = Log.Lines().Num();
    EXPECT_TRUE(std::isnan(Service.GetRewardRate(*MakeId(TEXT("Ann")))));
    EXPECT_EQ(Log.Lines().Num(), LinesBefore) << "NaN counts as in range";
}

TEST_F(QueriesTest, RewardRateReadsTheStoredRateNotTheRecord)
{
    FFakeUser& User = AddUser(TEXT("Ann"), false, 10, 0.75f);
    // AddUser gave 0.75 to both the stored rate and the fake's own Rate. Changing only the latter
    // makes the two sources differ, so the result tells which one was read.
    User.Rate = 0.1f;
    EXPECT_EQ(Service.GetRewardRate(*MakeId(TEXT("Ann"))), 0.75f);
}

TEST_F(QueriesTest, MockUserChangesNothingAndWritesNothing)
{
    FFakeUser& User = AddUser(TEXT("Ann"), true, 10, 0.5f);
    // Initialize has not run, so there are no tiers and this time is unset; MockUser must not set
    // it.
    const FPlayTimeLimitOptionalTime Scheduled = User.NextNotificationTime;
    FScopedLogCapture Log;
    Service.MockUser(*MakeId(TEXT("Ann")), false, 999.0);
    // An unregistered id must neither cause a warning nor add a record.
    Service.MockUser(*MakeId(TEXT("Nobody")), true, -1.0);
    EXPECT_TRUE(Log.Lines().IsEmpty());
    EXPECT_EQ(Service.Users.Num(), 1);
    EXPECT_TRUE(User.NextNotificationTime == Scheduled);
    EXPECT_EQ(User.LastKnownRewardRate, 0.5f);
}
