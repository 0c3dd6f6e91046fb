/*
 * Words a warning from a tier's threshold and reward rate. The rate alone picks one of three sets
 * of texts: full, reduced or no rewards. The threshold appears only in the first text of the
 * latter two, where the played time and the rate are joined into one sentence.
 */
#include "DemoWarningTexts.h"

namespace
{
const TCHAR* const HourWords[] = {TEXT("one"),  TEXT("two"), TEXT("three"),  TEXT("four"),
                                  TEXT("five"), TEXT("six"), TEXT("seven"),  TEXT("eight"),
                                  TEXT("nine"), TEXT("ten"), TEXT("eleven"), TEXT("twelve")};

FString DescribeRate(float RewardRate)
{
    if (RewardRate <= 0.0f)
    {
        return FString(TEXT("you earn no rewards now"));
    }
    // The exact comparison is sound because 0.5 has an exact float value; a rate of 0.3 goes on to
    // "rewards are down to 30%".
    if (RewardRate == 0.5f)
    {
        return FString(TEXT("rewards are halved"));
    }
    return FString::Printf(TEXT("rewards are down to %.0f%%"), static_cast<double>(RewardRate) * 100.0);
}
} // namespace

FString FDemoWarningTexts::DescribeMinutes(int32 Minutes)
{
    const int32 NumHourWords = static_cast<int32>(sizeof(HourWords) / sizeof(HourWords[0]));
    // These tests keep the table index in range: 180 gives HourWords[2], "three hours", and 720
    // the last word, while 0, 190 and 780 are written as minutes.
    if (Minutes > 0 && Minutes % 60 == 0 && Minutes / 60 <= NumHourWords)
    {
        const int32 Hours = Minutes / 60;
        return FString::Printf(TEXT("%s %s"), HourWords[Hours - 1], Hours == 1 ? TEXT("hour") : TEXT("hours"));
    }
    return FString::Printf(TEXT("%d %s"), Minutes, Minutes == 1 ? TEXT("minute") : TEXT("minutes"));
}

void FDemoWarningTexts::ForTier(int32 ThresholdMinutes, float RewardRate, FString& OutText1, FString& OutText2,
                                FString& OutText3)
{
    // Returns before the threshold is used, so a tier starting at minute 0 never reads "over 0
    // minutes".
    if (RewardRate >= 1.0f)
    {
        OutText1 = TEXT("You earn full rewards.");
        OutText2 = TEXT("Remember to rest your eyes now and then.");
        OutText3 = TEXT("Your progress is saved automatically.");
        return;
    }
    OutText1 = FString::Printf(TEXT("You have played for over %s: %s."), *DescribeMinutes(ThresholdMinutes),
                               *DescribeRate(RewardRate));
    if (RewardRate > 0.0f)
    {
        OutText2 = TEXT("A break now would do you good.");
        OutText3 = TEXT("Your progress is saved; you can stop at any time.");
        return;
    }
    OutText2 = TEXT("Please stop playing and get some rest.");
    OutText3 = TEXT("Your progress is saved; come back tomorrow.");
}
