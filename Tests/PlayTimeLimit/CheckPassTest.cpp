/*
 * Drives the service's check pass with a hand-moved clock and fake users, and looks at who is
 * warned, with what, and when the next reminder falls. In a pass each user ticks first; a limited
 * one is then warned if its reward rate changed or its reminder time has passed, gets a new
 * reminder time, and hears of the warning last. Passes lie more than one second apart, measured
 * from the time the last one stored, which tests and NotifyNow set to zero to force another.
 * Subscribers and records may change the list of users in the middle of a pass.
 */
#include "PlayTimeLimitTestSupport.h"

#include <limits>

using ::testing::_;
using ::testing::InSequence;
using ::testing::NiceMock;
using ::testing::Return;

namespace
{
// One delivery of a warning to one subscriber, so a warning with three subscribers leaves three
// entries. The id and the texts are kept as strings of its own, which stay valid after the user is
// gone.
struct FWarning
{
    FString User;
    int32 Minutes;
    FString Text1;
    FString Text2;
    FString Text3;
    float Rate;
    int32 Subscriber;
};

class CheckPassTest : public FPlayTimeLimitServiceTest
{
protected:
    void SetUp() override
    {
        FPlayTimeLimitServiceTest::SetUp();
        // Runs after the base class has made its own preparations, and before a test adds users or
        // subscribers.
        Service.Initialize();
    }

    // Adds a subscriber that records every warning it gets; Hook runs inside the broadcast.
    void Subscribe(int32 Subscriber = 0, std::function<void(const FUniqueNetId&)> Hook = nullptr)
    {
        // The hook is captured by value because the lambda stays in the delegate long after
        // Subscribe has returned.
        Service.GetWarnUserPlayTimeDelegate().AddLambda(
            [this, Subscriber, Hook](const FUniqueNetId& Id, int32 Minutes, const FString& Text1, const FString& Text2,
                                     const FString& Text3, float Rate) {
                // Recorded before the hook runs, so the entry shows the warning as delivered even
                // if the hook then changes or removes the user.
                Warnings.Add(FWarning{Id.ToString(), Minutes, Text1, Text2, Text3, Rate, Subscriber});
                if (Hook)
                {
                    Hook(Id);
                }
            });
    }

    // Runs a pass now, whatever the one-second rule says.
    void ForcePass()
    {
        // Zero is also what NotifyNow leaves here. The frame time passed to Tick plays no part.
        Service.LastTickTime = 0.0;
        Service.Tick(0.0f);
    }

    TArray<FWarning> Warnings;
};
} // namespace

TEST_F(CheckPassTest, DecisionTable)
{
    enum class EReminder
    {
        NotSet,
        Past,
        AtPassTime,
        Future
    };
    const struct
    {
        // Where the reminder lies against the time of the pass; it counts as due only when
        // strictly earlier.
        EReminder Reminder;
        // A changed rate warns whatever the reminder says, even when it is not set or still ahead.
        bool bRateChanged;
        bool bExpectWarning;
    } Cases[] = {
        {EReminder::NotSet, false, false}, {EReminder::NotSet, true, true}, {EReminder::Past, true, true},
        {EReminder::Future, true, true},   {EReminder::Past, false, true},  {EReminder::AtPassTime, false, false},
        {EReminder::Future, false, false},
    };
    Subscribe();
    for (const auto& Case : Cases)
    {
        // Drops the user of the row before, so Ann can be added anew. The subscriber stays through
        // a Shutdown, which is why it is added only once.
        Service.Shutdown();
        Warnings.Reset();
        FFakeUser& User = AddUser(TEXT("Ann"), true, 10, 1.0f);
        // The record was registered with 1.0, so 0.5 is a change and 1.0 is none.
        User.Rate = Case.bRateChanged ? 0.5f : 1.0f;
        // The clock moves only when a test advances it, so this is also the time the pass will
        // see.
        const double PassTime = Clock.Get();
        switch (Case.Reminder)
        {
        case EReminder::NotSet:
            User.NextNotificationTime.Reset();
            break;
        case EReminder::Past:
            User.NextNotificationTime = PassTime - 1.0;
            break;
        case EReminder::AtPassTime:
            // Exactly at the pass time is not yet past, so the row expects no warning.
            User.NextNotificationTime = PassTime;
            break;
        case EReminder::Future:
            User.NextNotificationTime = PassTime + 1.0;
            break;
        }
        ForcePass();
        // Case is a reference into the array, so the distance from its start is the row number.
        const int32 Row = static_cast<int32>(&Case - Cases);
        EXPECT_EQ(Warnings.Num(), Case.bExpectWarning ? 1 : 0) << "row " << Row;
        EXPECT_EQ(User.WarnedCount, Case.bExpectWarning ? 1 : 0) << "row " << Row;
        // The stored rate follows a change and stays as it was when only a reminder led to the
        // warning.
        EXPECT_EQ(User.LastKnownRewardRate, Case.bRateChanged ? 0.5f : 1.0f) << "row " << Row;
        if (Case.bExpectWarning)
        {
            EXPECT_EQ(Warnings[0].Rate, User.Rate) << "row " << Row;
        }
    }
}

TEST_F(CheckPassTest, NoUsersMeansNoClockReadAndNoPass)
{
    const int32 ReadsBefore = FScopedTestClock::GetNumReads();
    // A value no pass would store here, so that any write to it would show.
    Service.LastTickTime = 12.0;
    for (int32 Frame = 0; Frame < 100; ++Frame)
    {
        // Five seconds a frame is well past the one-second rule, so only the empty list can be
        // what holds the pass back.
        Clock.Advance(5.0);
        EXPECT_TRUE(Service.Tick(0.016f));
    }
    EXPECT_EQ(FScopedTestClock::GetNumReads(), ReadsBefore);
    EXPECT_EQ(Service.LastTickTime, 12.0);
}

TEST_F(CheckPassTest, APassRunsOnTheFirstTickAndThenOnlyAfterMoreThanOneSecond)
{
    FFakeUser& User = AddUser(TEXT("Ann"), false);
    const struct
    {
        // Seconds added before the tick. After the pass at 0, two steps of 0.5 make exactly 1.0,
        // which is not enough; 0.25 more gives 1.25 and the second pass. Then 1.0 is again too
        // little, and 1.5 brings the third.
        double Advance;
        int32 ExpectedPasses;
    } Steps[] = {
        {0.0, 1}, {0.5, 1}, {0.5, 1}, {0.25, 2}, {1.0, 2}, {0.5, 3},
    };
    for (const auto& Step : Steps)
    {
        Clock.Advance(Step.Advance);
        EXPECT_TRUE(Service.Tick(1000.0f)) << "the frame time has no effect";
        // The record's own tick count stands for the number of passes, since each pass ticks it
        // once.
        EXPECT_EQ(User.TickCount, Step.ExpectedPasses) << "at " << Clock.Get();
    }
}

TEST_F(CheckPassTest, AnUnlimitedRecordOnlyTicks)
{
    // Handed over through NextUser, which the registration below takes as the new record.
    auto* User = new NiceMock<FMockUser>(MakeId(TEXT("Ann")));
    ON_CALL(*User, HasTimeLimit()).WillByDefault(Return(false));
    NextUser = User;
    Service.RegisterUser(*User->UserId);
    // Long overdue, so nothing but the missing limit can keep the warning away.
    User->NextNotificationTime = Clock.Get() - 100.0;
    Subscribe();
    // Set after the registration, so only calls from the two passes count. Without a limit the
    // rate is not even asked for.
    EXPECT_CALL(*User, Tick()).Times(2);
    EXPECT_CALL(*User, GetRewardRate()).Times(0);
    EXPECT_CALL(*User, OnWarned()).Times(0);
    ForcePass();
    ForcePass();
    EXPECT_TRUE(Warnings.IsEmpty());
}

TEST_F(CheckPassTest, TheRecordIsCalledInPassOrderAndScheduledBeforeOnWarned)
{
    auto* User = new NiceMock<FMockUser>(MakeId(TEXT("Ann")));
    ON_CALL(*User, HasTimeLimit()).WillByDefault(Return(true));
    // 200 minutes fall in a tier with a reminder interval, so the pass has a new time to set.
    ON_CALL(*User, GetPlayTimeMinutes()).WillByDefault(Return(200));
    NextUser = User;
    Service.RegisterUser(*User->UserId);
    {
        // Ties the expectations below to this order; each call may come once. The limit is asked
        // for a second time between reading the minutes and setting the new time, and OnWarned
        // comes last, when the record already has its next reminder.
        InSequence Sequence;
        EXPECT_CALL(*User, Tick());
        EXPECT_CALL(*User, HasTimeLimit()).WillOnce(Return(true));
        EXPECT_CALL(*User, GetRewardRate()).WillOnce(Return(0.5f));
        EXPECT_CALL(*User, GetPlayTimeMinutes()).WillOnce(Return(200));
        EXPECT_CALL(*User, HasTimeLimit()).WillOnce(Return(true));
        EXPECT_CALL(*User, SetNextNotificationTime(_));
        EXPECT_CALL(*User, OnWarned());
    }
    ForcePass();
    EXPECT_EQ(User->LastKnownRewardRate, 0.5f);
}

TEST_F(CheckPassTest, RatesWithinTheToleranceAreUnchanged)
{
    const struct
    {
        // The rate the record is registered with, against which the pass compares.
        float Stored;
        float Current;
        // The limit lies between 1e-8 and 2e-8. NaN counts as changed, and so does infinity
        // against infinity: their difference is NaN, which is never within a tolerance.
        bool bChanged;
    } Cases[] = {
        {0.0f, 1e-8f, false},
        {0.0f, 2e-8f, true},
        {0.5f, 0.5f, false},
        {1.0f, std::numeric_limits<float>::quiet_NaN(), true},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), true},
    };
    Subscribe();
    for (const auto& Case : Cases)
    {
        Service.Shutdown();
        Warnings.Reset();
        FFakeUser& User = AddUser(TEXT("Ann"), true, 10, Case.Stored);
        User.Rate = Case.Current;
        ForcePass();
        EXPECT_EQ(Warnings.Num(), Case.bChanged ? 1 : 0) << Case.Stored << " -> " << Case.Current;
    }
}

TEST_F(CheckPassTest, ANaNRateIsWarnedOnEveryPass)
{
    Subscribe();
    FFakeUser& User = AddUser(TEXT("Ann"), true, 10, 1.0f);
    // The NaN is stored after the first warning, but NaN does not compare as close even to itself,
    // so each later pass sees a change again.
    User.Rate = std::numeric_limits<float>::quiet_NaN();
    for (int32 Pass = 1; Pass <= 3; ++Pass)
    {
        // Two seconds, to get past the one-second rule without forcing the pass.
        Clock.Advance(2.0);
        Service.Tick(0.0f);
        EXPECT_EQ(Warnings.Num(), Pass);
    }
}

TEST_F(CheckPassTest, AWarningCarriesWhatTheRecordGave)
{
    Subscribe(0);
    Subscribe(1);
    Subscribe(2);
    // Negative minutes are passed on as they are, with no lower bound of zero.
    FFakeUser& User = AddUser(TEXT("Ann"), true, -3, 1.0f);
    User.Rate = 1.5f;
    User.WarningText1 = TEXT("first");
    User.WarningText3 = TEXT("third");
    ForcePass();
    ASSERT_EQ(Warnings.Num(), 3);
    for (int32 Index = 0; Index < 3; ++Index)
    {
        const FWarning& Warning = Warnings[Index];
        // Subscribers are called in reverse order of adding: entry 0 comes from subscriber 2,
        // entry 2 from subscriber 0.
        EXPECT_EQ(Warning.Subscriber, 2 - Index) << "last subscriber first";
        EXPECT_EQ(Warning.User, FString(TEXT("Ann")));
        EXPECT_EQ(Warning.Minutes, -3);
        EXPECT_EQ(Warning.Text1, FString(TEXT("first")));
        EXPECT_TRUE(Warning.Text2.IsEmpty());
        EXPECT_EQ(Warning.Text3, FString(TEXT("third")));
        EXPECT_EQ(Warning.Rate, 1.5f);
    }
    EXPECT_EQ(User.LastKnownRewardRate, 1.5f) << "stored unclamped";
}

TEST_F(CheckPassTest, AWarningWithoutSubscribersStillReschedules)
{
    FFakeUser& User = AddUser(TEXT("Ann"), true, 10, 1.0f);
    User.Rate = 0.5f;
    // Registering may already have set a time, so only the difference counts.
    const int32 SchedulesBefore = User.ScheduleCount;
    ForcePass();
    EXPECT_EQ(User.ScheduleCount, SchedulesBefore + 1);
    EXPECT_EQ(User.WarnedCount, 1);
}

TEST_F(CheckPassTest, TheReminderCountsFromTheMomentOfRescheduling)
{
    // Declared before the subscriber because the hook reaches the record through this pointer,
    // which is filled in once the user exists.
    FFakeUser* Ann = nullptr;
    Subscribe(0, [this, &Ann](const FUniqueNetId&) {
        // Time passes inside the broadcast, so the next reminder is 5 + 1800 seconds after the
        // start of the pass.
        Clock.Advance(5.0);
        Ann->Minutes = 400; // the rescheduling still uses the minutes of the warning
    });
    Ann = &AddUser(TEXT("Ann"), true, 200, 0.5f);
    // The rate is unchanged, so the overdue reminder alone causes this warning.
    Ann->NextNotificationTime = Clock.Get() - 1.0;
    ForcePass();
    ASSERT_EQ(Warnings.Num(), 1);
    EXPECT_EQ(Warnings[0].Minutes, 200);
    // The tier for 200 minutes reminds every 30 minutes, 1800 seconds, counted from the clock
    // after the hook.
    EXPECT_DOUBLE_EQ(Ann->NextNotificationTime.GetValue(), Clock.Get() + 1800.0);
}

TEST_F(CheckPassTest, AReminderWithoutRateChangeCarriesTheRateJustRead)
{
    Subscribe();
    FFakeUser& User = AddUser(TEXT("Ann"), true, 10, 0.0f);
    User.Rate = 1e-8f;
    User.NextNotificationTime = Clock.Get() - 1.0;
    ForcePass();
    ASSERT_EQ(Warnings.Num(), 1);
    EXPECT_EQ(Warnings[0].Rate, 1e-8f);
    // The warning shows the fresh 1e-8, but the stored rate stays 0.0. Later passes go on
    // comparing with 0.0, so small steps add up until they pass the tolerance.
    EXPECT_EQ(User.LastKnownRewardRate, 0.0f);
}

TEST_F(CheckPassTest, NotifyNowMakesEveryReminderDue)
{
    Subscribe();
    FFakeUser& Limited = AddUser(TEXT("Ann"), true, 200, 0.5f);
    FFakeUser& Unlimited = AddUser(TEXT("Bob"), false);
    // Uses up the first pass; the next one would need more than a second from here.
    Service.Tick(0.0f);
    EXPECT_TRUE(Warnings.IsEmpty());

    Clock.Advance(0.25);
    Service.NotifyNow();
    EXPECT_EQ(Service.LastTickTime, 0.0);
    // The time is set for users without a limit as well; the pass is what leaves them out of the
    // warnings.
    EXPECT_DOUBLE_EQ(Unlimited.NextNotificationTime.GetValue(), Clock.Get());
    // A reminder is due only after its time, so the clock has to move a little. Only half a second
    // has gone by since the last pass, which runs again because NotifyNow reset its time.
    Clock.Advance(0.25);
    Service.Tick(0.0f);
    ASSERT_EQ(Warnings.Num(), 1);
    EXPECT_EQ(Warnings[0].User, FString(TEXT("Ann")));
    EXPECT_DOUBLE_EQ(Limited.NextNotificationTime.GetValue(), Clock.Get() + 1800.0);
}

TEST_F(CheckPassTest, NotifyNowWithoutUsersOnlyResetsTheLastPass)
{
    Service.LastTickTime = 5.0;
    Service.NotifyNow();
    EXPECT_EQ(Service.LastTickTime, 0.0);
}

TEST_F(CheckPassTest, AfterNotifyNowATierWithoutIntervalWarnsOnce)
{
    Subscribe();
    // The first entry is the tier for 10 minutes. An interval of 0 means that no further reminder
    // is planned after a warning.
    Service.ConfigEntries[0].NotificationRateMinutes = 0;
    FFakeUser& User = AddUser(TEXT("Ann"), true, 10, 1.0f);
    Service.NotifyNow();
    Clock.Advance(0.5);
    Service.Tick(0.0f);
    EXPECT_EQ(Warnings.Num(), 1);
    EXPECT_FALSE(User.NextNotificationTime.IsSet());
    // Far beyond any interval, yet the reminder time is no longer set, so the count stays at one.
    Clock.Advance(10000.0);
    Service.Tick(0.0f);
    EXPECT_EQ(Warnings.Num(), 1);
}

TEST_F(CheckPassTest, NotifyNowFromASubscriberDoesNotBringTheNextPassForward)
{
    // Calls NotifyNow while the pass is still going through the users.
    Subscribe(0, [this](const FUniqueNetId&) { Service.NotifyNow(); });
    FFakeUser& User = AddUser(TEXT("Ann"), true, 10, 1.0f);
    User.Rate = 0.5f;
    const double PassTime = Clock.Get();
    Service.Tick(0.0f);
    // The pass stores its own time after the broadcast and so replaces the zero from NotifyNow;
    // half a second later no new pass runs.
    EXPECT_EQ(Service.LastTickTime, PassTime);
    Clock.Advance(0.5);
    Service.Tick(0.0f);
    EXPECT_EQ(User.TickCount, 1);
}

TEST_F(CheckPassTest, SubscribersMayChangeTheRegistryDuringAPass)
{
    enum class EChange
    {
        UnregisterWarned,
        UnregisterOther,
        UnregisterAll,
        RegisterNew
    };
    const struct
    {
        EChange Change;
        // Compared in order. Removing Ann from Ann, Bob, Cid gives Cid, Bob, because the last user
        // moves into the free place; a new user goes to the end.
        TArray<FString> ExpectedUsers;
    } Cases[] = {
        {EChange::UnregisterWarned, {TEXT("Cid"), TEXT("Bob")}},
        {EChange::UnregisterOther, {TEXT("Ann"), TEXT("Bob")}},
        {EChange::UnregisterAll, {}},
        {EChange::RegisterNew, {TEXT("Ann"), TEXT("Bob"), TEXT("Cid"), TEXT("New")}},
    };
    for (const auto& Case : Cases)
    {
        Service.Shutdown();
        // Shutdown keeps the subscribers, so without this the hooks of earlier cases would run
        // here too.
        Service.GetWarnUserPlayTimeDelegate().Clear();
        const EChange Change = Case.Change;
        Subscribe(0, [this, Change](const FUniqueNetId& Id) {
            switch (Change)
            {
            case EChange::UnregisterWarned:
                Service.UnregisterUser(Id);
                break;
            case EChange::UnregisterOther:
                // Cid stands behind Ann in the list and disappears before its turn in the pass.
                Service.UnregisterUser(*MakeId(TEXT("Cid")));
                break;
            case EChange::UnregisterAll:
                // Includes the user whose warning is being sent, so the pass has to finish with an
                // empty list.
                for (const TCHAR* Name : {TEXT("Ann"), TEXT("Bob"), TEXT("Cid")})
                {
                    Service.UnregisterUser(*MakeId(Name));
                }
                break;
            case EChange::RegisterNew:
                Service.RegisterUser(*MakeId(TEXT("New")));
                break;
            }
        });
        // The only user with a limit and a changed rate, so the hook runs once for each case.
        AddUser(TEXT("Ann"), true, 10, 0.5f).Rate = 0.25f; // warned
        AddUser(TEXT("Bob"), false);
        AddUser(TEXT("Cid"), false);
        FScopedLogCapture Log;
        const double PassTime = Clock.Get();
        ForcePass();
        EXPECT_EQ(UserNames(), Case.ExpectedUsers) << "case " << static_cast<int32>(Change);
        // The pass ends normally and stores its time even if the hook removed everyone.
        EXPECT_EQ(Service.LastTickTime, PassTime);
    }
}

TEST_F(CheckPassTest, ARecordMayUnregisterItselfFromItsTick)
{
    FFakeUser& User = AddUser(TEXT("Ann"), true, 10, 0.5f);
    // The record leaves the registry while its own Tick is still running, so the pass has to keep
    // it alive until that call has returned.
    User.TickHook = [this](FFakeUser& Self) { Service.UnregisterUser(*Self.UserId); };
    AddUser(TEXT("Bob"), false);
    const int32 LiveBefore = FFakeUser::Live;
    ForcePass();
    EXPECT_EQ(UserNames(), (TArray<FString>{TEXT("Bob")}));
    // One record fewer once the pass is over: Ann is destroyed and not merely taken off the list.
    EXPECT_EQ(FFakeUser::Live, LiveBefore - 1);
}

TEST_F(CheckPassTest, APassWithoutWarningsAllocatesNothing)
{
    for (int32 Index = 0; Index < 1000; ++Index)
    {
        // Every second user has a limit, and the minutes run from 0 to 399 to spread over the
        // tiers. No rate changes.
        AddUser(*FString::Printf(TEXT("User%d"), Index), Index % 2 == 0, Index % 400, 1.0f);
    }
    // The first pass stays outside the measurement, so work done only once does not count.
    Service.Tick(0.0f);
    Clock.Advance(2.0);
    const FMemoryCounters Before = FMemory::GetCounters();
    Service.Tick(0.0f);
    const FMemoryCounters After = FMemory::GetCounters();
    EXPECT_EQ(After.Allocations, Before.Allocations);
    // Equal frees as well show that the pass does not let go of memory taken earlier.
    EXPECT_EQ(After.Frees, Before.Frees);
    EXPECT_EQ(Service.LastTickTime, Clock.Get()) << "the pass ran";
}

namespace
{
// Counts how the pass reaches the warning delegate.
class FCountingService : public FPlayTimeLimitImpl
{
public:
    // Counts each lookup and hands on the base class's delegate, so warnings are still delivered.
    FOnWarnUserPlayTime& GetWarnUserPlayTimeDelegate() override
    {
        ++DelegateLookups;
        return FPlayTimeLimitImpl::GetWarnUserPlayTimeDelegate();
    }
    int32 DelegateLookups = 0;
};
} // namespace

// Works without the fixture because it needs the counting service in place of the usual one.
TEST(CheckPassDelegateTest, EachWarningReachesTheDelegateThroughTheVirtualCallOnce)
{
    FScopedTestClock Clock;
    FCountingService Service;
    Service.OnRequestCreateUser.BindLambda([](const FUniqueNetId& Id) -> FPlayTimeLimitUser* {
        return new FFakeUser(FUniqueNetIdString::Create(Id.ToString()), true, 10, 0.5f);
    });
    Service.RegisterUser(*MakeId(TEXT("Ann")));
    Service.RegisterUser(*MakeId(TEXT("Bob")));
    for (const TSharedRef<FPlayTimeLimitUser>& User : Service.Users)
    {
        // The cast holds because the factory above makes nothing but FFakeUser. Going from 0.5 to
        // 0.25 gives each of the two users a warning.
        static_cast<FFakeUser&>(*User).Rate = 0.25f;
    }
    int32 Warnings = 0;
    Service.GetWarnUserPlayTimeDelegate().AddLambda(
        [&Warnings](const FUniqueNetId&, int32, const FString&, const FString&, const FString&, float) { ++Warnings; });
    // Adding the subscriber was a lookup too, so the count starts again just before the pass.
    Service.DelegateLookups = 0;
    Service.Tick(0.0f);
    EXPECT_EQ(Warnings, 2);
    // One lookup for each warning: the pass neither keeps the delegate from one user to the next
    // nor goes around the override.
    EXPECT_EQ(Service.DelegateLookups, 2);
    Service.Shutdown();
}
