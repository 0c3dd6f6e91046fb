// The three texts a demo warning shows, made from the service's tier that applies: full rewards, then
// for each tier with a lower rate what was played and what the rate now is.
//
//   FDemoWarningTexts::ForTier(Tier.ThresholdMinutes, Tier.RewardRate, Text1, Text2, Text3);
//   // Text1: "You have played for over three hours: rewards are halved."
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

struct FDemoWarningTexts
{
    // The tier's two columns, so the texts need nothing of the service.
    static void ForTier(int32 ThresholdMinutes, float RewardRate, FString& OutText1, FString& OutText2,
                        FString& OutText3);

    // "three hours" for whole hours up to twelve, otherwise "190 minutes"; "one hour", "1 minute".
    static FString DescribeMinutes(int32 Minutes);
};
