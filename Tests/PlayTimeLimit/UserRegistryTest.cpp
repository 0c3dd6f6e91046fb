/*
 * Tests how the service adds, finds and drops its user records, using fake and mock records
 * supplied through the OnRequestCreateUser delegate. A test usually puts a record in NextUser,
 * lets RegisterUser take it over, and then checks the Users array, the reference counts and the
 * captured log. The array holds one shared reference per entry, so removing an entry destroys the
 * record unless someone else still holds it. Lookups go by the id stored in the record, not by the
 * id passed to RegisterUser. The last test also changes the registry from inside a tick.
 */
#include "PlayTimeLimitTestSupport.h"

using ::testing::InSequence;
using ::testing::NiceMock;
using ::testing::Property;
using ::testing::Return;

namespace
{
class UserRegistryTest : public FPlayTimeLimitServiceTest
{};
} // namespace

TEST_F(UserRegistryTest, RegistrationCallsTheRecordInOrder)
{
    Service.Initialize();
    auto* User = new FMockUser(MakeId(TEXT("Ann")));
    {
        InSequence Sequence;
        EXPECT_CALL(*User, OnRegistered());
        EXPECT_CALL(*User, GetPlayTimeMinutes()).WillOnce(Return(180));
        EXPECT_CALL(*User, HasTimeLimit()).WillOnce(Return(true));
        EXPECT_CALL(*User, SetNextNotificationTime(Property(&FPlayTimeLimitOptionalTime::IsSet, true)));
        // Destroyed ends the sequence, but it is met only by the unregistration at the bottom of
        // the test, because the registry still owns the mock after RegisterUser returns.
        EXPECT_CALL(*User, Destroyed());
    }
    NextUser = User;
    Service.RegisterUser(*User->UserId);
    ASSERT_EQ(Service.Users.Num(), 1);
    // With 180 minutes played, the first reminder falls due 30 minutes on, which is 1800 seconds
    // after the current clock reading.
    EXPECT_DOUBLE_EQ(User->NextNotificationTime.GetValue(), Clock.Get() + 1800.0);
    EXPECT_EQ(Service.Users[0].GetSharedReferenceCount(), 1) << "the second reference is released on return";
    Service.UnregisterUser(*MakeId(TEXT("Ann")));
}

TEST_F(UserRegistryTest, DuplicateRegistrationCallsNothingAndLogs)
{
    auto* User = new NiceMock<FMockUser>(MakeId(TEXT("Ann")));
    NextUser = User;
    Service.RegisterUser(*User->UserId);
    ::testing::Mock::VerifyAndClearExpectations(User);

    // These expectations are set after the first registration has finished, so they judge only the
    // calls made by the second one.
    EXPECT_CALL(*User, OnRegistered()).Times(0);
    EXPECT_CALL(*User, GetPlayTimeMinutes()).Times(0);
    EXPECT_CALL(*User, HasTimeLimit()).Times(0);
    EXPECT_CALL(*User, SetNextNotificationTime).Times(0);
    FScopedLogCapture Log;
    Service.RegisterUser(*MakeId(TEXT("Ann")));
    // The count stays at 1 because the duplicate is detected before the factory is asked for
    // another record.
    EXPECT_EQ(FactoryCalls, 1);
    ASSERT_EQ(Log.Lines().Num(), 1);
    EXPECT_EQ(Log.Lines()[0].Text, FString(TEXT("FPlayTimeLimitImpl: User [Ann] already registered")));
    EXPECT_EQ(Log.Lines()[0].Verbosity, ELogVerbosity::Log);
}

TEST_F(UserRegistryTest, RefusedRegistrationsCanBeRepeated)
{
    FScopedLogCapture Log;
    Service.OnRequestCreateUser.Unbind();
    Service.RegisterUser(*MakeId(TEXT("Ann")));
    EXPECT_TRUE(Service.Users.IsEmpty());

    Service.OnRequestCreateUser.BindLambda([this](const FUniqueNetId&) -> FPlayTimeLimitUser* {
        // The attempt with the unbound delegate never gets here, so the first call raises the
        // count to 1 and yields null, and the next raises it to 2 and yields a record.
        return ++FactoryCalls == 1 ? nullptr : new FFakeUser(MakeId(TEXT("Ann")));
    });
    Service.RegisterUser(*MakeId(TEXT("Ann")));
    EXPECT_TRUE(Service.Users.IsEmpty());
    Service.RegisterUser(*MakeId(TEXT("Ann")));
    EXPECT_EQ(Service.Users.Num(), 1);

    // Three attempts give two lines: one for the unbound delegate, one for the null record, and
    // none for the registration that succeeds.
    ASSERT_EQ(Log.Lines().Num(), 2);
    EXPECT_EQ(Log.Lines()[0].Text, FString(TEXT("FPlayTimeLimitImpl: No OnRequestCreateUser delegate bound.")));
    EXPECT_EQ(Log.Lines()[1].Text,
              FString(TEXT("FPlayTimeLimitImpl: OnRequestCreateUser Delegate returned a null User.")));
    EXPECT_EQ(Log.Lines()[0].Verbosity, ELogVerbosity::Warning);
    EXPECT_EQ(Log.Lines()[1].Verbosity, ELogVerbosity::Warning);
}

TEST_F(UserRegistryTest, ARecordThatIsAlreadyOwnedIsRefused)
{
    // Wrapping it a second time would destroy it twice.
    TSharedRef<FPlayTimeLimitUser> Owned = MakeShareable<FPlayTimeLimitUser>(new FFakeUser(MakeId(TEXT("Ann"))));
    Service.OnRequestCreateUser.BindLambda(
        [&Owned](const FUniqueNetId&) -> FPlayTimeLimitUser* { return Owned.Get(); });
    FScopedLogCapture Log;
    Service.RegisterUser(*MakeId(TEXT("Ann")));
    EXPECT_TRUE(Service.Users.IsEmpty());
    // A count of 1 shows that the refusal left no reference behind and that the test is still the
    // only owner.
    EXPECT_EQ(Owned.GetSharedReferenceCount(), 1);
    ASSERT_EQ(Log.Lines().Num(), 1);
    EXPECT_TRUE(Log.Lines()[0].Text.StartsWith(TEXT("FPlayTimeLimitImpl:")));
    EXPECT_EQ(Log.Lines()[0].Verbosity, ELogVerbosity::Warning);
}

TEST_F(UserRegistryTest, ARecordThatUnregistersItselfWhenRegisteredLivesUntilRegisterReturns)
{
    auto* User = new FFakeUser(MakeId(TEXT("Ann")));
    User->OnRegisteredHook = [this](FFakeUser& Self) { Service.UnregisterUser(*Self.UserId); };
    NextUser = User;
    // Taken after the record was created, so it already counts that record, and its destruction
    // shows as exactly one less.
    const int32 LiveBefore = FFakeUser::Live;
    Service.RegisterUser(*MakeId(TEXT("Ann")));
    EXPECT_TRUE(Service.Users.IsEmpty());
    EXPECT_EQ(FFakeUser::Live, LiveBefore - 1) << "destroyed when RegisterUser returned";
}

TEST_F(UserRegistryTest, ARecordThatUnregistersItselfStillGetsItsFirstSchedule)
{
    auto* User = new NiceMock<FMockUser>(MakeId(TEXT("Ann")));
    {
        InSequence Sequence;
        // Removing the entry here drops the registry's reference in the middle of RegisterUser.
        // The later calls in the sequence can only reach the mock because RegisterUser holds a
        // reference of its own until it returns.
        EXPECT_CALL(*User, OnRegistered()).WillOnce([this, User] { Service.UnregisterUser(*User->UserId); });
        EXPECT_CALL(*User, GetPlayTimeMinutes()).WillOnce(Return(0));
        EXPECT_CALL(*User, HasTimeLimit()).WillOnce(Return(true));
        EXPECT_CALL(*User, SetNextNotificationTime);
        EXPECT_CALL(*User, Destroyed());
    }
    NextUser = User;
    Service.RegisterUser(*MakeId(TEXT("Ann")));
    EXPECT_TRUE(Service.Users.IsEmpty());
}

TEST_F(UserRegistryTest, GameReferencesOutliveUnregistration)
{
    FFakeUser& User = AddUser(TEXT("Ann"), true, 42);
    // AsShared joins the ownership the registry already has instead of starting a second one,
    // hence the count of 2 on the next line.
    TSharedRef<FPlayTimeLimitUser> Kept = User.AsShared();
    EXPECT_EQ(Kept.GetSharedReferenceCount(), 2);
    Service.UnregisterUser(*MakeId(TEXT("Ann")));
    EXPECT_TRUE(Service.Users.IsEmpty());
    EXPECT_EQ(Kept.GetSharedReferenceCount(), 1);
    EXPECT_EQ(Kept->GetPlayTimeMinutes(), 42);
    EXPECT_EQ(Kept->UserId->ToString(), FString(TEXT("Ann")));
}

TEST_F(UserRegistryTest, UnregisteringMovesTheLastEntryIntoTheGap)
{
    // With First, Second, Third registered, removing First puts Third at index 0, removing Second
    // puts Third at index 1, and removing Third moves nothing. Code that keeps an index across a
    // removal may therefore find another user there.
    const struct
    {
        const TCHAR* Removed;
        TArray<FString> Expected;
    } Cases[] = {
        {TEXT("First"), {TEXT("Third"), TEXT("Second")}},
        {TEXT("Second"), {TEXT("First"), TEXT("Third")}},
        {TEXT("Third"), {TEXT("First"), TEXT("Second")}},
    };
    for (const auto& Case : Cases)
    {
        // Clears the two records left by the previous case, so that each case starts from an empty
        // registry.
        Service.Shutdown();
        AddUser(TEXT("First"));
        AddUser(TEXT("Second"));
        AddUser(TEXT("Third"));
        Service.UnregisterUser(*MakeId(Case.Removed));
        EXPECT_EQ(UserNames(), Case.Expected) << "removing " << FString(Case.Removed).ToUtf8().Get();
    }
    // The last case removed Third, so First and Second are what remains to be taken out.
    Service.UnregisterUser(*MakeId(TEXT("First")));
    Service.UnregisterUser(*MakeId(TEXT("Second")));
    EXPECT_TRUE(Service.Users.IsEmpty());
}

TEST_F(UserRegistryTest, UnregisteringAnUnknownUserLogsAndChangesNothing)
{
    AddUser(TEXT("Ann"));
    FScopedLogCapture Log;
    Service.UnregisterUser(*MakeId(TEXT("Bob")));
    EXPECT_EQ(Service.Users.Num(), 1);
    ASSERT_EQ(Log.Lines().Num(), 1);
    EXPECT_EQ(Log.Lines()[0].Text, FString(TEXT("FPlayTimeLimitImpl: User [Bob] not registered")));
    EXPECT_EQ(Log.Lines()[0].Verbosity, ELogVerbosity::Log);
}

TEST_F(UserRegistryTest, ARecordIsFoundOnlyUnderItsOwnId)
{
    // The factory answers the request for Asked with a record whose own id is Other, and that is
    // the id the registry knows it by afterwards.
    NextUser = new FFakeUser(MakeId(TEXT("Other")), true, 7);
    Service.RegisterUser(*MakeId(TEXT("Asked")));
    EXPECT_EQ(UserNames(), (TArray<FString>{TEXT("Other")}));
    EXPECT_EQ(Service.GetPlayTimeMinutes(*MakeId(TEXT("Other"))), 7);
    FScopedLogCapture Log;
    EXPECT_EQ(Service.GetPlayTimeMinutes(*MakeId(TEXT("Asked"))), 0);
}

TEST_F(UserRegistryTest, EqualIdsActOnTheLowerIndexFirst)
{
    NextUser = new FFakeUser(MakeId(TEXT("Twin")), true, 1);
    // The duplicate check looks for the requested id, A and then B, and neither is registered.
    // That is how two records with the id Twin can get in.
    Service.RegisterUser(*MakeId(TEXT("A")));
    NextUser = new FFakeUser(MakeId(TEXT("Twin")), false, 2);
    Service.RegisterUser(*MakeId(TEXT("B")));
    ASSERT_EQ(Service.Users.Num(), 2);

    EXPECT_EQ(Service.GetPlayTimeMinutes(*MakeId(TEXT("Twin"))), 1);
    EXPECT_TRUE(Service.HasTimeLimit(*MakeId(TEXT("Twin"))));
    // Removes the entry at index 0, the one with 1 minute. The other Twin then answers lookups
    // with its 2 minutes.
    Service.UnregisterUser(*MakeId(TEXT("Twin")));
    ASSERT_EQ(Service.Users.Num(), 1);
    EXPECT_EQ(Service.GetPlayTimeMinutes(*MakeId(TEXT("Twin"))), 2);
    Service.UnregisterUser(*MakeId(TEXT("Twin")));
    EXPECT_TRUE(Service.Users.IsEmpty());
}

TEST_F(UserRegistryTest, RegisteringGoesThroughFMemory)
{
    const FMemoryCounters Before = FMemory::GetCounters();
    AddUser(TEXT("Ann"));
    EXPECT_GT(FMemory::GetCounters().Allocations, Before.Allocations);
}

// Registrations and removals from inside a check pass move entries under the walk; every lookup after
// it still reaches the record of the id asked (each has its own minutes), and a removed id none.
TEST_F(UserRegistryTest, LookupsFindEachRecordAfterTheRegistryChangedDuringAWalk)
{
    constexpr int32 NumUsers = 40;
    TArray<int32> Removed;
    TArray<int32> Added;
    for (int32 Index = 0; Index < NumUsers; ++Index)
    {
        FFakeUser& User = AddUser(*FString::Printf(TEXT("User%d"), Index), true, Index);
        if (Index % 3 == 0)
        {
            // Removes itself and a later user, and registers a newcomer.
            User.TickHook = [this, Index, &Removed, &Added](FFakeUser&) {
                // Both lists are filled as the hooks run, so the expected result follows the ticks
                // the walk really delivered and does not assume a visiting order.
                Removed.Add(Index);
                // The remainder wraps past the end: User36 removes User1 and User39 removes User4.
                // None of these targets has a hook of its own, since no such number is a multiple
                // of 3.
                Removed.Add((Index + 5) % NumUsers);
                Added.Add(Index);
                Service.UnregisterUser(*MakeId(*FString::Printf(TEXT("User%d"), Index)));
                Service.UnregisterUser(*MakeId(*FString::Printf(TEXT("User%d"), (Index + 5) % NumUsers)));
                AddUser(*FString::Printf(TEXT("New%d"), Index), true, 1000 + Index);
            };
        }
    }
    {
        FScopedLogCapture Quiet;
        // The pass is made due by moving the clock, as the tick itself is given a delta of zero.
        Clock.Advance(2.0);
        Service.Tick(0.0f);
    }
    // Without a hook having run, the registry would be unchanged and the checks below would prove
    // nothing about a walk.
    ASSERT_FALSE(Added.IsEmpty());

    struct FExpected
    {
        FString Name;
        int32 Minutes;
    };
    TArray<FExpected> Expected;
    for (int32 Index = 0; Index < NumUsers; ++Index)
    {
        if (!Removed.Contains(Index))
        {
            Expected.Add(FExpected{FString::Printf(TEXT("User%d"), Index), Index});
        }
    }
    for (const int32 Index : Added)
    {
        // Adding 1000 keeps the newcomers' minutes apart from the original 0 to 39, so a lookup
        // that lands on the wrong record is noticed.
        Expected.Add(FExpected{FString::Printf(TEXT("New%d"), Index), 1000 + Index});
    }
    // If all 14 hooks ran, 28 users left and 14 joined, which leaves 26 of the 40.
    ASSERT_EQ(Service.Users.Num(), Expected.Num());
    for (const FExpected& User : Expected)
    {
        EXPECT_EQ(Service.GetPlayTimeMinutes(*MakeId(*User.Name)), User.Minutes) << User.Name.ToUtf8().Get();
    }
    FScopedLogCapture Log;
    // The hook of User0 removes User0 and User5, so both lookups must fall back to 0 and log one
    // line each.
    EXPECT_EQ(Service.GetPlayTimeMinutes(*MakeId(TEXT("User0"))), 0);
    EXPECT_EQ(Service.GetPlayTimeMinutes(*MakeId(TEXT("User5"))), 0);
    EXPECT_EQ(Log.Lines().Num(), 2);
    for (const FExpected& User : Expected)
    {
        Service.UnregisterUser(*MakeId(*User.Name));
    }
    EXPECT_TRUE(Service.Users.IsEmpty());
    EXPECT_EQ(Log.Lines().Num(), 2) << "every one was found to unregister";
}
