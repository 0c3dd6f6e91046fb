#include "Store/LedgerBatch.h"

#include <gtest/gtest.h>

namespace
{
const FString Ann(TEXT("Local:Ann"));
const FString Bob(TEXT("Local:Bob"));
// Another object with Ann's text: entries are matched by the key's text, not its address.
const FString AnnAgain(TEXT("Local:Ann"));
const FCalendarDay Dec30{2026, 12, 30};
const FCalendarDay Dec31{2026, 12, 31};

FLedgerIncrement Increment(const FString& Key, const FCalendarDay& Day, double Seconds)
{
    return FLedgerIncrement{&Key, nullptr, FPlayTimeLedgerDay{Day, Seconds, 0}};
}

TArray<double> SecondsOf(const FLedgerBatch& Batch)
{
    TArray<double> Seconds;
    for (const FLedgerIncrement& Entry : Batch.Increments)
    {
        Seconds.Add(Entry.Amount.PlayedSeconds);
    }
    return Seconds;
}
} // namespace

// The index beside the arrays answers as a scan from the front: entries keep the order they first
// came in, and it also finds entries that were added to the arrays directly, after a Reset and after
// merging thousands of users.
TEST(LedgerBatchTest, EntriesMergeIntoTheFirstOfTheirKeyInFirstComeOrder)
{
    FLedgerBatch Batch;
    Batch.AddIncrement(Increment(Ann, Dec31, 1.0));
    Batch.AddIncrement(Increment(Bob, Dec31, 2.0));
    Batch.AddIncrement(Increment(AnnAgain, Dec31, 4.0));
    Batch.AddIncrement(Increment(Ann, Dec30, 8.0));
    EXPECT_EQ(SecondsOf(Batch), (TArray<double>{5.0, 2.0, 8.0}));

    // Added directly, twice for one key: the first of them takes what comes.
    Batch.Increments.Add(Increment(Bob, Dec30, 16.0));
    Batch.Increments.Add(Increment(Bob, Dec30, 32.0));
    Batch.AddIncrement(Increment(Bob, Dec30, 64.0));
    Batch.AddIncrement(Increment(Bob, Dec31, 128.0));
    EXPECT_EQ(SecondsOf(Batch), (TArray<double>{5.0, 130.0, 8.0, 80.0, 32.0}));

    FLedgerBatch Merged;
    Merged.Merge(Batch);
    Merged.Merge(Batch);
    EXPECT_EQ(SecondsOf(Merged), (TArray<double>{10.0, 260.0, 16.0, 224.0}));

    Batch.Reset();
    Batch.AddIncrement(Increment(Bob, Dec30, 1.0));
    Batch.AddIncrement(Increment(Ann, Dec31, 2.0));
    Batch.AddIncrement(Increment(Bob, Dec30, 3.0));
    EXPECT_EQ(SecondsOf(Batch), (TArray<double>{4.0, 2.0}));

    TArray<FString> Keys;
    for (int32 Index = 0; Index < 3000; ++Index)
    {
        Keys.Add(FString::Printf(TEXT("Local:User%d"), Index));
    }
    FLedgerBatch Many;
    for (int32 Round = 0; Round < 2; ++Round)
    {
        for (const FString& Key : Keys)
        {
            Many.AddIncrement(Increment(Key, Dec31, 1.0));
            Many.SetSettings(FLedgerSettingsChange{&Key, FPlayTimeLedgerUserSettings()});
        }
    }
    ASSERT_EQ(Many.Increments.Num(), 3000);
    ASSERT_EQ(Many.Settings.Num(), 3000);
    for (int32 Index = 0; Index < Keys.Num(); ++Index)
    {
        EXPECT_EQ(*Many.Increments[Index].UserKey, Keys[Index]);
        EXPECT_EQ(Many.Increments[Index].Amount.PlayedSeconds, 2.0);
    }
}

// A user's latest settings replace the earlier ones in place.
TEST(LedgerBatchTest, SettingsReplaceTheUsersEarlierChange)
{
    FLedgerBatch Batch;
    FPlayTimeLedgerUserSettings Settings;
    Settings.BudgetMinutes = 30;
    Batch.SetSettings(FLedgerSettingsChange{&Ann, Settings});
    Settings.BudgetMinutes = 40;
    Batch.SetSettings(FLedgerSettingsChange{&Bob, Settings});
    Settings.BudgetMinutes = 50;
    Batch.SetSettings(FLedgerSettingsChange{&AnnAgain, Settings});
    ASSERT_EQ(Batch.Settings.Num(), 2);
    EXPECT_EQ(*Batch.Settings[0].UserKey, Ann);
    EXPECT_EQ(Batch.Settings[0].Settings.BudgetMinutes, TOptional<int32>(50));
    EXPECT_EQ(Batch.Settings[1].Settings.BudgetMinutes, TOptional<int32>(40));
}
