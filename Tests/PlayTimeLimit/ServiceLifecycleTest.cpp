/*
 * Calls Initialize and Shutdown directly on a service object and checks what each changes and what
 * survives. Initialize adds tier rows and a publication every time, but registers a ticker only
 * when none is live. Shutdown drops users, publications and the ticker, while the tier table, the
 * last pass time and the delegate bindings carry over into a restart.
 */
#include "PlayTimeLimitTestSupport.h"

namespace
{
class ServiceLifecycleTest : public FPlayTimeLimitServiceTest
{
protected:
    static int32 Publications()
    {
        return IModularFeatures::Get().GetModularFeatureImplementationCount(
            IOnlinePlayTimeLimit::GetModularFeatureName());
    }
    static int32 Tickers() { return FTSTicker::GetCoreTicker().GetNumTickers(); }

    // Copies the threshold column in table order, so a comparison checks sorting as well as
    // content.
    TArray<int32> Thresholds() const
    {
        TArray<int32> Result;
        for (const FPlayTimeLimitConfigEntry& Entry : Service.ConfigEntries)
        {
            Result.Add(Entry.ThresholdMinutes);
        }
        return Result;
    }
};
} // namespace

TEST(ServiceSingletonTest, GetAlwaysAnswersTheSameObject)
{
    EXPECT_EQ(&FPlayTimeLimitImpl::Get(), &FPlayTimeLimitImpl::Get());
}

TEST_F(ServiceLifecycleTest, AFreshServiceRegistersAndAnswersButRunsNoPass)
{
    const int32 TickersBefore = Tickers();
    FFakeUser& User = AddUser(TEXT("Ann"), true, 0, 1.0f);
    EXPECT_FALSE(User.NextNotificationTime.IsSet()) << "no tiers before Initialize";
    EXPECT_TRUE(Service.HasTimeLimit(*MakeId(TEXT("Ann"))));
    EXPECT_FALSE(Service.TickHandle.IsValid());
    EXPECT_EQ(Tickers(), TickersBefore);
    EXPECT_EQ(Publications(), 0);
}

TEST_F(ServiceLifecycleTest, InitializePublishesFillsTheTableAndRegistersOneTicker)
{
    const int32 TickersBefore = Tickers();
    Service.Initialize();
    EXPECT_EQ(Thresholds(), (TArray<int32>{0, 180, 300}));
    EXPECT_EQ(Tickers(), TickersBefore + 1);
    EXPECT_EQ(Publications(), 1);
    EXPECT_EQ(IModularFeatures::Get().GetModularFeatureImplementation(IOnlinePlayTimeLimit::GetModularFeatureName(), 0),
              static_cast<IModularFeature*>(&Service));

    Service.Initialize();
    // The second set of 0, 180 and 300 is merged in threshold order rather than appended, which
    // puts equal rows side by side.
    EXPECT_EQ(Thresholds(), (TArray<int32>{0, 0, 180, 180, 300, 300}));
    EXPECT_EQ(Tickers(), TickersBefore + 1) << "the live registration stays the only one";
    EXPECT_EQ(Publications(), 2);

    Service.Shutdown();
    Service.Shutdown();
    EXPECT_EQ(Publications(), 0);
    EXPECT_EQ(Tickers(), TickersBefore);
    EXPECT_FALSE(Service.TickHandle.IsValid());
}

TEST_F(ServiceLifecycleTest, TheCoreTickerDrivesTheCheckPass)
{
    Service.Initialize();
    FFakeUser& User = AddUser(TEXT("Ann"), false);
    FTSTicker::GetCoreTicker().Tick(0.016f);
    EXPECT_EQ(User.TickCount, 1);
    // This releases the service's record, so the User reference must not be used after it; the
    // check below looks at the service instead.
    Service.Shutdown();
    FTSTicker::GetCoreTicker().Tick(0.016f);
    EXPECT_EQ(Service.LastTickTime, Clock.Get()) << "Shutdown keeps LastTickTime";
}

TEST_F(ServiceLifecycleTest, RestartKeepsTableTimeAndDelegates)
{
    const int32 TickersBefore = Tickers();
    int32 ExitBroadcasts = 0;
    Service.OnGameExitByRequest.AddLambda([&ExitBroadcasts] { ++ExitBroadcasts; });
    Service.Initialize();
    AddUser(TEXT("Ann"));
    Service.Tick(0.0f);
    const double PassTime = Service.LastTickTime;
    // The pass time must differ from 0, or keeping it could not be told from resetting it.
    EXPECT_NE(PassTime, 0.0);

    Service.Shutdown();
    Service.Initialize();
    EXPECT_EQ(Tickers(), TickersBefore + 1);
    // Three rows kept from the first run plus three added by the second.
    EXPECT_EQ(Service.ConfigEntries.Num(), 6);
    EXPECT_TRUE(Service.Users.IsEmpty());
    EXPECT_EQ(Service.LastTickTime, PassTime);
    Service.GameExitByRequest();
    EXPECT_EQ(ExitBroadcasts, 1);
    AddUser(TEXT("Bob"));
    // One factory call each for Ann and Bob.
    EXPECT_EQ(FactoryCalls, 2) << "the factory binding survived Shutdown";
}

TEST_F(ServiceLifecycleTest, ShutdownReleasesRecordsThatTheGameStillHolds)
{
    // The shared pointer makes the test a second owner, so Ann's record outlives the service's
    // reference to it.
    TSharedPtr<FPlayTimeLimitUser> Kept = AddUser(TEXT("Ann"), true, 5).AsShared();
    AddUser(TEXT("Bob"));
    const int32 LiveBefore = FFakeUser::Live;
    Service.Shutdown();
    EXPECT_TRUE(Service.Users.IsEmpty());
    // Max is the array's capacity, so zero means that the storage was given back and not merely
    // emptied.
    EXPECT_EQ(Service.Users.Max(), 0);
    EXPECT_EQ(FFakeUser::Live, LiveBefore - 1) << "Bob died, Ann is held by the game";
    EXPECT_EQ(Kept->GetPlayTimeMinutes(), 5);
}

TEST_F(ServiceLifecycleTest, GameExitByRequestWithoutSubscribersDoesNothing)
{
    Service.GameExitByRequest();
    EXPECT_FALSE(Service.OnGameExitByRequest.IsBound());
}
