/*
 * Checks the texts chosen for a warning tier from its threshold in minutes and its reward rate.
 */
#include "DemoWarningTexts.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

TEST(DemoWarningTextsTest, TheFirstTextSaysTheTiersThresholdAndRate)
{
    // Whole hours such as 180 are written in words, others such as 190 as minutes. 780 is 13 whole
    // hours and still stays in minutes. A threshold of 1 needs the singular.
    const struct
    {
        int32 ThresholdMinutes;
        float RewardRate;
        const char* Text1;
    } Cases[] = {
        {0, 1.0f, "You earn full rewards."},
        {180, 0.5f, "You have played for over three hours: rewards are halved."},
        {300, 0.0f, "You have played for over five hours: you earn no rewards now."},
        {60, 0.25f, "You have played for over one hour: rewards are down to 25%."},
        {190, 0.5f, "You have played for over 190 minutes: rewards are halved."},
        {780, 0.5f, "You have played for over 780 minutes: rewards are halved."},
        {1, 0.0f, "You have played for over 1 minute: you earn no rewards now."},
    };
    for (const auto& Case : Cases)
    {
        FString Text1, Text2, Text3;
        FDemoWarningTexts::ForTier(Case.ThresholdMinutes, Case.RewardRate, Text1, Text2, Text3);
        EXPECT_EQ(std::string(Text1.ToUtf8().Get()), Case.Text1);
        // Only the first text is compared word for word; the other two just must not be empty.
        EXPECT_FALSE(Text2.IsEmpty());
        EXPECT_FALSE(Text3.IsEmpty());
    }
}
