// The per-frame budget, asserted as counts rather than times: frames without a warning allocate nothing
// and take no lock, however many users the pass visits; a warning allocates once per non-empty text it
// copies and nothing per subscriber. The pass stays lock- and atomic-free by construction: it holds no
// reference to the records it calls, and what is unregistered during a walk is released when the
// outermost walk ends.
#include "PlayTimeLimitTestSupport.h"
#include "Support/LockCounter.h"

#include <mutex>

namespace
{
// Differences between two readings, not totals since the start of the process.
struct FCost
{
    uint64 Allocations = 0;
    uint64 Frees = 0;
    int64 Locks = 0;
};

// What Frame cost in FMemory blocks and in locks taken on this thread.
template <typename FunctionType> FCost Measure(FunctionType&& Frame)
{
    const FMemoryCounters Before = FMemory::GetCounters();
    int64 Locks = 0;
    {
        // The inner block ends the lock count before Locks is read, and it keeps both memory
        // readings outside the counted section.
        FScopedLockCount Count(Locks);
        Frame();
    }
    const FMemoryCounters After = FMemory::GetCounters();
    return FCost{After.Allocations - Before.Allocations, After.Frees - Before.Frees, Locks};
}

// Exact in binary, so that "more than a second since the last pass" falls on a known frame.
constexpr float FrameTime = 1.0f / 64.0f;

class FrameBudgetTest : public FPlayTimeLimitServiceTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first. Initialize then registers the service with the core ticker,
        // which is how the ticks in RunFrames and ForcePass reach it.
        FPlayTimeLimitServiceTest::SetUp();
        Service.Initialize();
    }

    // Limited and unlimited users whose rates stay put and whose reminders lie in the future, so a pass
    // visits every record and warns nobody.
    void AddQuietUsers(int32 Count)
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            // Even indexes are limited and odd ones are not. The played minutes run from 0 to 399
            // and then start again.
            FFakeUser& User = AddUser(*FString::Printf(TEXT("User%d"), Index), Index % 2 == 0, Index % 400, 1.0f);
            Quiet.Add(&User);
        }
    }

    // Frames as the host runs them: the clock moves, then the core ticker calls the service.
    void RunFrames(int32 Count)
    {
        for (int32 Frame = 0; Frame < Count; ++Frame)
        {
            // The clock has to move before the tick, or the service would judge this frame by the
            // time of the previous one.
            Clock.Advance(FrameTime);
            FTSTicker::GetCoreTicker().Tick(FrameTime);
        }
    }

    // No users, a fresh ticker registration, and a pass on the first frame that finds a user.
    void Restart()
    {
        Service.Shutdown();
        Service.Initialize();
        Service.LastTickTime = 0.0;
    }

    // Clearing LastTickTime makes a pass due at once without moving the clock, so no reminder
    // comes due and a warning can only stem from something the test changed, such as a rate.
    void ForcePass()
    {
        Service.LastTickTime = 0.0;
        FTSTicker::GetCoreTicker().Tick(FrameTime);
    }

    // Plain pointers to records the service owns. They dangle once the service releases the
    // records, so the list must be reset after Restart before it is used again.
    TArray<FFakeUser*> Quiet;
};
} // namespace

TEST_F(FrameBudgetTest, TheLockCountSeesAMutex)
{
#if PTL_COUNTS_LOCKS
    std::mutex Mutex;
    const FCost Cost = Measure([&Mutex] { std::lock_guard<std::mutex> Guard(Mutex); });
    EXPECT_EQ(Cost.Locks, 1) << "without this the zero counts below would prove nothing";
#else
    GTEST_SKIP() << "a sanitizer intercepts the mutex calls itself";
#endif
}

// A pass needs more than one second since the last one, and a frame is 1/64 second. After the
// first pass, 50 frames cover only 0.78 seconds and run none. In 192 frames, passes fall on frames
// 65 and 130, and the next would be frame 195, hence two.
TEST_F(FrameBudgetTest, FramesWithoutAWarningAllocateNothingAndTakeNoLock)
{
    const struct
    {
        const char* What;
        int32 Users;
        // Seconds from the pass that the first frame runs to the first measured frame.
        double SecondsBefore;
        int32 MeasuredFrames;
        int32 ExpectedPasses;
    } Cases[] = {
        {"no users", 0, 0.0, 128, 0},
        {"1,000 users, no pass due", 1000, 0.0, 50, 0},
        {"a frame that runs a pass over 1,000 users", 1000, 1.0, 1, 1},
        {"three seconds of frames over 1,000 users", 1000, 0.0, 192, 2},
    };
    for (const auto& Case : Cases)
    {
        Restart();
        Quiet.Reset();
        AddQuietUsers(Case.Users);
        // Runs the pass that Restart made due, outside the measurement, so the measured frames
        // start from a known pass.
        RunFrames(1);
        // With 1.0 here the next frame lies 65/64 seconds after the pass, just over the limit, so
        // that single frame runs one.
        Clock.Advance(Case.SecondsBefore);
        // The first user's count serves as the baseline for all, because they were added together
        // and visited by the same pass. With no users there is nothing to index.
        const int32 TicksBefore = Quiet.IsEmpty() ? 0 : Quiet[0]->TickCount;
        const FCost Cost = Measure([&] { RunFrames(Case.MeasuredFrames); });
        EXPECT_EQ(Cost.Allocations, 0u) << Case.What;
        EXPECT_EQ(Cost.Frees, 0u) << Case.What;
        EXPECT_EQ(Cost.Locks, 0) << Case.What;
        for (const FFakeUser* User : Quiet)
        {
            ASSERT_EQ(User->TickCount - TicksBefore, Case.ExpectedPasses) << Case.What;
            ASSERT_EQ(User->WarnedCount, 0) << Case.What;
        }
    }
}

TEST_F(FrameBudgetTest, AWarningAllocatesOncePerNonEmptyTextAndNothingPerSubscriber)
{
    const struct
    {
        const TCHAR* Text1;
        const TCHAR* Text2;
        const TCHAR* Text3;
        uint64 NonEmptyTexts;
    } Texts[] = {
        {TEXT(""), TEXT(""), TEXT(""), 0},
        {TEXT("Take a break"), TEXT(""), TEXT(""), 1},
        {TEXT(""), TEXT("Three hours played"), TEXT("Rewards are halved"), 2},
        {TEXT("Take a break"), TEXT("Three hours played"), TEXT("Rewards are halved"), 3},
    };
    const int32 SubscriberCounts[] = {0, 1, 4, 16};
    for (const auto& Case : Texts)
    {
        for (const int32 Subscribers : SubscriberCounts)
        {
            Restart();
            // The subscribers of earlier rounds hold a reference to a Calls variable that no
            // longer exists, so they must be gone before the next broadcast.
            Service.GetWarnUserPlayTimeDelegate().Clear();
            int32 Calls = 0;
            for (int32 Index = 0; Index < Subscribers; ++Index)
            {
                Service.GetWarnUserPlayTimeDelegate().AddLambda([&Calls](const FUniqueNetId&, int32, const FString&,
                                                                         const FString&, const FString&,
                                                                         float) { ++Calls; });
            }
            FFakeUser& User = AddUser(TEXT("Ann"), true, 200, 1.0f);
            User.WarningText1 = Case.Text1;
            User.WarningText2 = Case.Text2;
            User.WarningText3 = Case.Text3;
            // Ann was registered with a rate of 1.0, so the pass sees a change and warns her once.
            User.Rate = 0.5f;

            const FCost Cost = Measure([this] { ForcePass(); });
            const std::string What =
                std::to_string(Case.NonEmptyTexts) + " texts, " + std::to_string(Subscribers) + " subscribers";
            ASSERT_EQ(User.WarnedCount, 1) << What;
            EXPECT_EQ(Calls, Subscribers) << What;
            // An upper bound, so a text copied without a memory block of its own also passes.
            EXPECT_LE(Cost.Allocations, Case.NonEmptyTexts) << What;
            EXPECT_EQ(Cost.Frees, Cost.Allocations) << What << ": the copies are released after the broadcast";
        }
    }
}

TEST_F(FrameBudgetTest, APassTakesNoReferenceToTheRecordsItCalls)
{
    AddQuietUsers(3);
    TArray<int32> CountsSeen;
    for (FFakeUser* User : Quiet)
    {
        // Each record looks up its own entry while it is being ticked. The loop takes the entries
        // by reference, so looking does not raise the count it reads.
        User->TickHook = [this, &CountsSeen](FFakeUser& Self) {
            for (const TSharedRef<FPlayTimeLimitUser>& Entry : Service.Users)
            {
                if (Entry.Get() == &Self)
                {
                    CountsSeen.Add(Entry.GetSharedReferenceCount());
                }
            }
        };
    }
    ForcePass();
    EXPECT_EQ(CountsSeen, (TArray<int32>{1, 1, 1})) << "the registry's reference is the only one";
}

// The subscriber unregisters Ann while the pass is still inside her record. Releasing her there
// would destroy an object in use, so the count of live records may drop only after the walk.
TEST_F(FrameBudgetTest, ARecordUnregisteredDuringAPassLivesUntilThePassEnds)
{
    int32 LiveInside = -1;
    Service.GetWarnUserPlayTimeDelegate().AddLambda(
        [this, &LiveInside](const FUniqueNetId& Id, int32, const FString&, const FString&, const FString&, float) {
            Service.UnregisterUser(Id);
            LiveInside = FFakeUser::Live;
        });
    // The changed rate triggers Ann's warning. Bob has no limit and a steady rate, so the
    // subscriber runs for Ann alone.
    AddUser(TEXT("Ann"), true, 10, 1.0f).Rate = 0.5f;
    FFakeUser& Bob = AddUser(TEXT("Bob"), false);
    const int32 LiveBefore = FFakeUser::Live;
    ForcePass();
    EXPECT_EQ(LiveInside, LiveBefore) << "released only when the walk has ended";
    EXPECT_EQ(FFakeUser::Live, LiveBefore - 1);
    EXPECT_EQ(UserNames(), (TArray<FString>{TEXT("Bob")}));
    EXPECT_EQ(Bob.TickCount, 0) << "moved into the visited slot, so this pass skips it";
}

TEST_F(FrameBudgetTest, AShutdownDuringAPassReleasesEveryRecordWhenThePassEnds)
{
    AddQuietUsers(3);
    int32 LiveInside = -1;
    // The shutdown comes from the first of three records, so the walk must stop cleanly with the
    // array emptied under it and all three still alive.
    Quiet[0]->TickHook = [this, &LiveInside](FFakeUser&) {
        Service.Shutdown();
        LiveInside = FFakeUser::Live;
    };
    const int32 LiveBefore = FFakeUser::Live;
    ForcePass();
    EXPECT_EQ(LiveInside, LiveBefore);
    EXPECT_EQ(FFakeUser::Live, LiveBefore - 3);
    EXPECT_TRUE(Service.Users.IsEmpty());
}

TEST_F(FrameBudgetTest, ANestedWalkLeavesTheReleaseToTheOutermost)
{
    FScopedLogCapture Log;
    int32 LiveAfterNestedWalk = -1;
    Service.GetWarnUserPlayTimeDelegate().AddLambda([this, &LiveAfterNestedWalk](const FUniqueNetId& Id, int32,
                                                                                 const FString&, const FString&,
                                                                                 const FString&, float) {
        Service.UnregisterUser(Id);
        // DumpState walks the users itself. If the end of that inner walk released pending
        // records, Ann would be destroyed while the outer pass is still working with her.
        Service.DumpState();
        LiveAfterNestedWalk = FFakeUser::Live;
    });
    AddUser(TEXT("Ann"), true, 10, 1.0f).Rate = 0.5f;
    AddUser(TEXT("Bob"), false);
    const int32 LiveBefore = FFakeUser::Live;
    ForcePass();
    EXPECT_EQ(LiveAfterNestedWalk, LiveBefore) << "the dump's walk ended inside the pass's walk";
    EXPECT_EQ(FFakeUser::Live, LiveBefore - 1);
}

TEST_F(FrameBudgetTest, AQueryTakesNoReferenceYetTheRecordOutlivesAnAnswerThatUnregistersIt)
{
    auto* User = new ::testing::NiceMock<FMockUser>(MakeId(TEXT("Ann")));
    bool bDestroyed = false;
    bool bAliveAfterUnregister = false;
    int32 CountDuringQuery = -1;
    // The flag is a local of the test, so it can still be read once the record is gone.
    ON_CALL(*User, Destroyed()).WillByDefault([&bDestroyed] { bDestroyed = true; });
    NextUser = User;
    Service.RegisterUser(*User->UserId);
    // Installed after registration, because a call to HasTimeLimit while registering would
    // otherwise already run the unregistering answer.
    ON_CALL(*User, HasTimeLimit()).WillByDefault([this, &bDestroyed, &bAliveAfterUnregister, &CountDuringQuery] {
        // Read before UnregisterUser, which takes the record out of Users and leaves no entry at
        // index 0.
        CountDuringQuery = Service.Users[0].GetSharedReferenceCount();
        Service.UnregisterUser(*MakeId(TEXT("Ann")));
        bAliveAfterUnregister = !bDestroyed;
        return true;
    });
    FScopedLogCapture Log;
    // The answer given by the record still reaches the caller, although the record was
    // unregistered while giving it.
    EXPECT_TRUE(Service.HasTimeLimit(*MakeId(TEXT("Ann"))));
    EXPECT_EQ(CountDuringQuery, 1) << "the registry's reference is the only one";
    EXPECT_TRUE(bAliveAfterUnregister) << "released only when the query has returned";
    EXPECT_TRUE(bDestroyed);
    EXPECT_TRUE(Service.Users.IsEmpty());
}
