// The umbrella header compiles on its own and brings in the whole core.
#include "PlatformCore.h"

#include <gtest/gtest.h>

TEST(UmbrellaHeaderTest, BringsInTheCoreTypes)
{
    const FString Text = FString::Printf(TEXT("%d"), 7);
    EXPECT_EQ(Text, FString(TEXT("7")));
    EXPECT_FALSE(FName(TEXT("Core")).IsNone());
}
