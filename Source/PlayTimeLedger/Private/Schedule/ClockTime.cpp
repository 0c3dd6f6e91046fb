/*
 * Turns clock text into a minute of the day, and local seconds into a day and a minute.
 * ParseClockTime checks the shape before it computes a value, and LocalMinuteOf builds on
 * LocalDayOf so that the two agree on either side of 1970.
 */
#include "Schedule/ClockTime.h"

#include "Strings/Char.h"

namespace
{
int32 DigitValue(TCHAR Character)
{
    return static_cast<int32>(Character - TEXT('0'));
}
} // namespace

TOptional<int32> ParseClockTime(const TCHAR* Text, int32 Count, FString& OutError)
{
    const FString Shown(Text, Count);
    // Only a Count of 4 or 5 passes the shape test, whose length check comes first and so guards
    // the indexing after it.
    const int32 HourDigits = Count - 3;
    const bool bShaped = (HourDigits == 1 || HourDigits == 2) && Text[HourDigits] == TEXT(':') &&
                         FChar::IsDigit(Text[0]) && FChar::IsDigit(Text[HourDigits - 1]) &&
                         FChar::IsDigit(Text[HourDigits + 1]) && FChar::IsDigit(Text[HourDigits + 2]);
    if (!bShaped)
    {
        OutError = FString::Printf(TEXT("'%s' is not a time of day HH:MM"), *Shown);
        return {};
    }
    const int32 Hour = HourDigits == 1 ? DigitValue(Text[0]) : DigitValue(Text[0]) * 10 + DigitValue(Text[1]);
    const int32 Minute = DigitValue(Text[HourDigits + 1]) * 10 + DigitValue(Text[HourDigits + 2]);
    if (Minute >= 60)
    {
        OutError = FString::Printf(TEXT("'%s' has more than 59 minutes"), *Shown);
        return {};
    }
    const int32 MinuteOfDay = Hour * 60 + Minute;
    // The hour has no check of its own: 24:00 gives 1440 and passes, 24:01 gives 1441 and is
    // refused.
    if (MinuteOfDay > MinutesPerDay)
    {
        OutError = FString::Printf(TEXT("'%s' is past 24:00"), *Shown);
        return {};
    }
    return MinuteOfDay;
}

int64 LocalDayOf(int64 LocalSeconds)
{
    // Rounds down rather than towards zero: second -1 gives day -1, and LocalMinuteOf then gives
    // 1439.
    return (LocalSeconds >= 0 ? LocalSeconds : LocalSeconds - SecondsPerDay + 1) / SecondsPerDay;
}

int32 LocalMinuteOf(int64 LocalSeconds)
{
    return static_cast<int32>((LocalSeconds - LocalDayOf(LocalSeconds) * SecondsPerDay) / 60);
}
