/*
 * Checks how a tier is chosen for a play time and how the next notification time follows from it.
 * The lookup takes the last row whose threshold is not above the minutes, or none. The schedule is
 * the current test clock plus that row's interval, and it is cleared when the user has no limit,
 * no row applies or the interval is zero.
 */
#include "PlayTimeLimitTestSupport.h"

namespace
{
class TierScheduleTest : public FPlayTimeLimitServiceTest
{};

// Each row holds the threshold in minutes, the notification interval in minutes and the reward
// rate. The three repeat what Initialize puts in the table.
const FPlayTimeLimitConfigEntry FirstTier{0, 60, 1.0f};
const FPlayTimeLimitConfigEntry SecondTier{180, 30, 0.5f};
const FPlayTimeLimitConfigEntry ThirdTier{300, 15, 0.0f};
} // namespace

TEST_F(TierScheduleTest, NothingAppliesBeforeTheFirstInitialize)
{
    FFakeUser User(MakeId(TEXT("Ann")));
    for (int32 Minutes : {-1, 0, 180, 1000})
    {
        EXPECT_EQ(Service.GetConfigEntry(Minutes), nullptr);
        // Set beforehand so that clearing is visible; a time that was never set would pass without
        // any work done.
        User.NextNotificationTime = 5.0;
        Service.UpdateNextNotificationTime(User, Minutes);
        EXPECT_FALSE(User.NextNotificationTime.IsSet());
    }
}

TEST_F(TierScheduleTest, LookupGivesTheLastTierAtOrBelowThePlayTime)
{
    // The pairs 179/180 and 299/300 pin the switch to the exact threshold minute, and -1 lies
    // below every tier.
    const struct
    {
        int32 Minutes;
        const FPlayTimeLimitConfigEntry* Expected;
    } Cases[] = {
        {-1, nullptr},      {0, &FirstTier},   {179, &FirstTier},    {180, &SecondTier},
        {299, &SecondTier}, {300, &ThirdTier}, {100000, &ThirdTier},
    };
    // The second round runs on a table with every row doubled and must give the same answers.
    for (int32 Initializations = 1; Initializations <= 2; ++Initializations)
    {
        Service.Initialize();
        for (const auto& Case : Cases)
        {
            const FPlayTimeLimitConfigEntry* Found = Service.GetConfigEntry(Case.Minutes);
            if (!Case.Expected)
            {
                EXPECT_EQ(Found, nullptr) << Case.Minutes;
                continue;
            }
            ASSERT_NE(Found, nullptr) << Case.Minutes;
            EXPECT_EQ(*Found, *Case.Expected) << Case.Minutes << " after " << Initializations << " Initialize";
        }
    }
    TArray<int32> Thresholds;
    for (const FPlayTimeLimitConfigEntry& Entry : Service.ConfigEntries)
    {
        Thresholds.Add(Entry.ThresholdMinutes);
    }
    EXPECT_EQ(Thresholds, (TArray<int32>{0, 0, 180, 180, 300, 300}));
    // Rows 2 and 3 both hold 180 and row 4 holds 300, so the last row not above 200 is index 3.
    EXPECT_EQ(Service.GetConfigEntry(200), &Service.ConfigEntries[3]) << "the second of an equal pair";
}

TEST_F(TierScheduleTest, ScheduleCountsFromNowByTheTierInterval)
{
    Service.Initialize();
    const struct
    {
        bool bLimited;
        int32 Minutes;
        bool bExpectSet;
        // In seconds: intervals of 60, 30 and 15 minutes give 3600, 1800 and 900.
        double ExpectedAhead;
    } Cases[] = {
        {true, 0, true, 3600.0}, {true, 180, true, 1800.0}, {true, 400, true, 900.0},
        {true, -5, false, 0.0},  {false, 0, false, 0.0},    {false, 400, false, 0.0},
    };
    for (const auto& Case : Cases)
    {
        FFakeUser User(MakeId(TEXT("Ann")), Case.bLimited);
        User.NextNotificationTime = 1.0;
        // Moving the clock in each case shows that the time counts from the call and not from
        // Initialize.
        Clock.Advance(7.0);
        Service.UpdateNextNotificationTime(User, Case.Minutes);
        // The setter is called once in every case, also when the time is being cleared.
        EXPECT_EQ(User.ScheduleCount, 1);
        ASSERT_EQ(User.NextNotificationTime.IsSet(), Case.bExpectSet) << Case.Minutes;
        if (Case.bExpectSet)
        {
            EXPECT_DOUBLE_EQ(User.NextNotificationTime.GetValue(), Clock.Get() + Case.ExpectedAhead);
        }
    }
}

TEST_F(TierScheduleTest, ATierWithoutIntervalClearsTheSchedule)
{
    Service.Initialize();
    // After a single Initialize, index 1 is the 180-minute row, which is the one that 200 minutes
    // selects.
    Service.ConfigEntries[1].NotificationRateMinutes = 0;
    FFakeUser User(MakeId(TEXT("Ann")));
    User.NextNotificationTime = 1.0;
    Service.UpdateNextNotificationTime(User, 200);
    EXPECT_FALSE(User.NextNotificationTime.IsSet());
}

TEST_F(TierScheduleTest, AHugeIntervalDoesNotOverflow)
{
    Service.Initialize();
    Service.ConfigEntries[0].NotificationRateMinutes = 100000000; // 6e9 seconds: past the int32 range
    FFakeUser User(MakeId(TEXT("Ann")));
    Service.UpdateNextNotificationTime(User, 10);
    ASSERT_TRUE(User.NextNotificationTime.IsSet());
    EXPECT_DOUBLE_EQ(User.NextNotificationTime.GetValue(), Clock.Get() + 6e9);
}
