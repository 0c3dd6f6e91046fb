/*
 * Tests the process-wide registry that maps a name to the implementations published under it, in
 * order of publication. Tests publish local FTestFeature objects, look them up by index or through
 * the typed getter, and withdraw them again. The same object may be published more than once, and
 * a withdrawal takes back a single publication. As the registry outlives each test, whatever a
 * test publishes must be withdrawn before it ends, and the fixture checks this.
 */
#include "Features/ModularFeatures.h"
#include "Strings/Name.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
class FTestFeature : public IModularFeature
{
public:
    explicit FTestFeature(int32 InId = 0) : Id(InId) {}
    // Lets a test confirm that the typed getter hands back the derived object with its data.
    int32 Id;
};

class ModularFeaturesTest : public ::testing::Test
{
protected:
    // Names of their own, so features published elsewhere in the process do not count here.
    const FName First{TEXT("ModularFeaturesTest.First")};
    // Second shows that publications under one name do not leak into the other.
    const FName Second{TEXT("ModularFeaturesTest.Second")};
    IModularFeatures& Features = IModularFeatures::Get();

    // The published objects are locals of the test body and are dead by now, so a publication left
    // behind would point at a destroyed object and spoil the counts of later tests.
    void TearDown() override
    {
        EXPECT_EQ(Features.GetModularFeatureImplementationCount(First), 0) << "a test left a publication";
        EXPECT_EQ(Features.GetModularFeatureImplementationCount(Second), 0) << "a test left a publication";
    }
};
} // namespace

TEST_F(ModularFeaturesTest, GetAnswersOneRegistry)
{
    EXPECT_EQ(&IModularFeatures::Get(), &Features);
}

TEST_F(ModularFeaturesTest, PublishFindAndWithdraw)
{
    FTestFeature Feature(7);
    EXPECT_FALSE(Features.IsModularFeatureAvailable(First));
    // An indexed lookup that finds nothing answers null, whereas the typed getter returns a
    // reference and ends the process when the feature is missing.
    EXPECT_EQ(Features.GetModularFeatureImplementation(First, 0), nullptr);

    Features.RegisterModularFeature(First, &Feature);
    EXPECT_TRUE(Features.IsModularFeatureAvailable(First));
    EXPECT_EQ(Features.GetModularFeatureImplementationCount(First), 1);
    EXPECT_EQ(Features.GetModularFeatureImplementation(First, 0), &Feature);
    EXPECT_EQ(&Features.GetModularFeature<FTestFeature>(First), &Feature);
    EXPECT_EQ(Features.GetModularFeature<FTestFeature>(First).Id, 7);
    EXPECT_FALSE(Features.IsModularFeatureAvailable(Second));

    // Names compare without regard to letter case.
    EXPECT_TRUE(Features.IsModularFeatureAvailable(FName(TEXT("modularfeaturestest.first"))));

    Features.UnregisterModularFeature(First, &Feature);
    EXPECT_FALSE(Features.IsModularFeatureAvailable(First));
    EXPECT_EQ(Features.GetModularFeatureImplementationCount(First), 0);
}

TEST_F(ModularFeaturesTest, ARepeatedPublicationCountsTwice)
{
    FTestFeature Feature;
    Features.RegisterModularFeature(First, &Feature);
    Features.RegisterModularFeature(First, &Feature);
    EXPECT_EQ(Features.GetModularFeatureImplementationCount(First), 2);
    // Takes back one of the two publications, so the name stays available until the second
    // withdrawal.
    Features.UnregisterModularFeature(First, &Feature);
    EXPECT_EQ(Features.GetModularFeatureImplementationCount(First), 1);
    EXPECT_TRUE(Features.IsModularFeatureAvailable(First));
    Features.UnregisterModularFeature(First, &Feature);
    EXPECT_EQ(Features.GetModularFeatureImplementationCount(First), 0);
}

TEST_F(ModularFeaturesTest, WithdrawingWhatIsNotThereDoesNothing)
{
    FTestFeature Published(1);
    FTestFeature Other(2);
    // Four withdrawals must miss: one before anything is published, then one with another object,
    // one under another name and one with null. Null is harmless here, though publishing null is
    // fatal.
    Features.UnregisterModularFeature(First, &Published);
    Features.RegisterModularFeature(First, &Published);
    Features.UnregisterModularFeature(First, &Other);
    Features.UnregisterModularFeature(Second, &Published);
    Features.UnregisterModularFeature(First, nullptr);
    EXPECT_EQ(Features.GetModularFeatureImplementationCount(First), 1);
    EXPECT_EQ(Features.GetModularFeatureImplementation(First, 0), &Published);
    Features.UnregisterModularFeature(First, &Published);
}

TEST_F(ModularFeaturesTest, ImplementationsKeepPublicationOrder)
{
    FTestFeature A(1), B(2), C(3);
    // First ends up holding A, B, A. C goes to Second in between and takes no index in First.
    Features.RegisterModularFeature(First, &A);
    Features.RegisterModularFeature(Second, &C);
    Features.RegisterModularFeature(First, &B);
    Features.RegisterModularFeature(First, &A);
    EXPECT_EQ(Features.GetModularFeatureImplementationCount(First), 3);
    EXPECT_EQ(Features.GetModularFeatureImplementationCount(Second), 1);

    // Covers both edges: -1 and 3, one past the last index, answer null instead of failing.
    const struct
    {
        int32 Index;
        IModularFeature* Expected;
    } Before[] = {{-1, nullptr}, {0, &A}, {1, &B}, {2, &A}, {3, nullptr}};
    for (const auto& Case : Before)
    {
        EXPECT_EQ(Features.GetModularFeatureImplementation(First, Case.Index), Case.Expected) << Case.Index;
    }

    // One withdrawal takes the earliest publication and keeps the order of the rest.
    Features.UnregisterModularFeature(First, &A);
    // A, B, A without its earliest A is B, A; removing the later one would have left A, B.
    EXPECT_EQ(Features.GetModularFeatureImplementation(First, 0), &B);
    EXPECT_EQ(Features.GetModularFeatureImplementation(First, 1), &A);
    // The typed getter answers the earliest publication left, which is now B.
    EXPECT_EQ(&Features.GetModularFeature<FTestFeature>(First), &B);

    Features.UnregisterModularFeature(First, &A);
    Features.UnregisterModularFeature(First, &B);
    Features.UnregisterModularFeature(Second, &C);
}

TEST_F(ModularFeaturesTest, PublishingFromManyThreadsKeepsCountsExact)
{
    // The threads make 4 * 2000 * 2 = 16000 publications under First and as many withdrawals, so a
    // single lost update would leave a wrong count at the end.
    constexpr int32 NumThreads = 4;
    constexpr int32 Rounds = 2000;
    // With an object of its own, no thread can withdraw what another published.
    FTestFeature PerThread[NumThreads];
    // Stays published under Second for the whole run, so readers must find it however often First
    // changes.
    FTestFeature Kept;
    Features.RegisterModularFeature(Second, &Kept);
    std::vector<std::thread> Threads;
    for (int32 ThreadIndex = 0; ThreadIndex < NumThreads; ++ThreadIndex)
    {
        // ThreadIndex is captured by value because the loop goes on changing it while the threads
        // run.
        Threads.emplace_back([this, &PerThread, &Kept, ThreadIndex] {
            for (int32 Round = 0; Round < Rounds; ++Round)
            {
                Features.RegisterModularFeature(First, &PerThread[ThreadIndex]);
                Features.RegisterModularFeature(First, &PerThread[ThreadIndex]);
                // A lower bound, since the other three threads may hold up to two publications
                // each: the count lies between 2 and 8.
                EXPECT_GE(Features.GetModularFeatureImplementationCount(First), 2);
                Features.UnregisterModularFeature(First, &PerThread[ThreadIndex]);
                EXPECT_EQ(&Features.GetModularFeature<FTestFeature>(Second), &Kept);
                Features.UnregisterModularFeature(First, &PerThread[ThreadIndex]);
            }
        });
    }
    for (std::thread& Thread : Threads)
    {
        // Joining comes before the final counts and before the locals that the threads refer to
        // are destroyed.
        Thread.join();
    }
    EXPECT_EQ(Features.GetModularFeatureImplementationCount(First), 0);
    EXPECT_EQ(Features.GetModularFeatureImplementationCount(Second), 1);
    Features.UnregisterModularFeature(Second, &Kept);
}

TEST(ModularFeaturesDeathTest, GettingAMissingFeatureNamesIt)
{
    const FName Missing(TEXT("ModularFeaturesTest.Missing"));
    // The statement runs in a child process, so its abort leaves this one and its registry alone.
    EXPECT_DEATH(IModularFeatures::Get().GetModularFeature<FTestFeature>(Missing), "ModularFeaturesTest.Missing");
}

TEST(ModularFeaturesDeathTest, PublishingNullIsRefused)
{
    const FName Name(TEXT("ModularFeaturesTest.Null"));
    EXPECT_DEATH(IModularFeatures::Get().RegisterModularFeature(Name, nullptr), "null implementation");
}
