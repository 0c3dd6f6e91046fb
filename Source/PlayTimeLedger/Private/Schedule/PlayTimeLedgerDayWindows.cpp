/*
 * Turns text such as "08:00-12:00,20:00-01:00" into minute ranges counted from a day's midnight,
 * and back into text. Parse stores the ranges in the order typed and then runs Normalize, which
 * sorts and merges them. ToString and operator== walk the list as it stands, so they rely on that
 * step having been done. A range that crosses midnight stays with the day it starts on, its end
 * stored as a minute above MinutesPerDay.
 */
#include "PlayTimeLedgerDayWindows.h"

#include "Misc/AssertionMacros.h"
#include "Schedule/ClockTime.h"
#include "Strings/Char.h"
#include "Time/LocalCalendar.h"

#include <algorithm>

namespace
{
FPlayTimeLedgerDayWindowsParse Refuse(const FString& Reason)
{
    FPlayTimeLedgerDayWindowsParse Result;
    Result.Error = Reason;
    return Result;
}

// Whether one HH:MM-HH:MM text can stand for [StartMinute, EndMinute).
bool IsWritable(int32 StartMinute, int32 EndMinute)
{
    // An end past midnight can be written only if it comes less than 24 hours after the start.
    // [1200, 1500) is 20:00-01:00, but [600, 2040) would read 10:00-10:00, which Parse refuses.
    return EndMinute <= MinutesPerDay || EndMinute - StartMinute < MinutesPerDay;
}

// Index of Character in [Start, End), or End.
int32 FindIn(const FString& Text, int32 Start, int32 End, TCHAR Character)
{
    while (Start < End && Text[Start] != Character)
    {
        ++Start;
    }
    return Start;
}
} // namespace

const TCHAR* FPlayTimeLedgerDayWindows::ExpectedForm()
{
    return TEXT("HH:MM-HH:MM ranges separated by commas, any or none");
}

FPlayTimeLedgerDayWindows FPlayTimeLedgerDayWindows::Any()
{
    FPlayTimeLedgerDayWindows Windows;
    Windows.Ranges[0] = {0, static_cast<int16>(MinutesPerDay)};
    Windows.Num = 1;
    return Windows;
}

FPlayTimeLedgerDayWindowsParse FPlayTimeLedgerDayWindows::Parse(const FString& Text)
{
    const FString Trimmed = Text.TrimStartAndEnd();
    if (Trimmed.Equals(TEXT("none"), ESearchCase::IgnoreCase))
    {
        return {None(), {}};
    }
    if (Trimmed.Equals(TEXT("any"), ESearchCase::IgnoreCase))
    {
        return {Any(), {}};
    }
    if (Trimmed.IsEmpty())
    {
        return Refuse(TEXT("no hours given"));
    }
    FPlayTimeLedgerDayWindows Windows;
    // The <= gives a trailing comma one more pass: in "08:00-12:00," Start becomes 12, equal to
    // the length, and the empty piece is refused for having no dash.
    for (int32 Start = 0; Start <= Trimmed.Len();)
    {
        const int32 End = FindIn(Trimmed, Start, Trimmed.Len(), TEXT(','));
        const FString Range = Trimmed.Mid(Start, End - Start);
        const int32 Dash = FindIn(Trimmed, Start, End, TEXT('-'));
        if (Dash == End)
        {
            return Refuse(FString::Printf(TEXT("'%s' is not a range"), *Range));
        }
        FString Error;
        const TOptional<int32> From = ParseClockTime(*Trimmed + Start, Dash - Start, Error);
        // When From is unset it is passed on as To, so the first time's Error survives and one
        // test covers both.
        const TOptional<int32> To = From ? ParseClockTime(*Trimmed + Dash + 1, End - Dash - 1, Error) : From;
        if (!To)
        {
            return Refuse(Error);
        }
        // 24:00 is valid only as an end. FWeekWindows::EvaluateDayWindows needs every range to
        // start within its own day.
        if (From.GetValue() == MinutesPerDay)
        {
            return Refuse(FString::Printf(TEXT("'%s' starts at 24:00"), *Range));
        }
        if (From.GetValue() == To.GetValue())
        {
            return Refuse(FString::Printf(TEXT("'%s' ends where it starts"), *Range));
        }
        // Counted before merging, so overlapping ranges each use up a slot. The test also keeps
        // the write below inside the fixed array.
        if (Windows.Num == MaxRanges)
        {
            return Refuse(FString::Printf(TEXT("more than %d ranges"), MaxRanges));
        }
        // An end before the start belongs to the next day: 20:00-01:00 gives 1200 and 60 + 1440 =
        // 1500.
        const int32 EndMinute = To.GetValue() > From.GetValue() ? To.GetValue() : To.GetValue() + MinutesPerDay;
        Windows.Ranges[Windows.Num++] = {static_cast<int16>(From.GetValue()), static_cast<int16>(EndMinute)};
        Start = End + 1;
    }
    Windows.Normalize();
    return {Windows, {}};
}

const FPlayTimeLedgerDayWindows::FRange& FPlayTimeLedgerDayWindows::GetRange(int32 Index) const
{
    checkf(Index >= 0 && Index < Num, "FPlayTimeLedgerDayWindows range %d out of range for %d ranges", Index, Num);
    return Ranges[Index];
}

FString FPlayTimeLedgerDayWindows::ToString() const
{
    if (Num == 0)
    {
        return TEXT("none");
    }
    if (*this == Any())
    {
        return TEXT("any");
    }
    FString Text;
    for (int32 Index = 0; Index < Num; ++Index)
    {
        if (Index > 0)
        {
            Text += TEXT(',');
        }
        Text += FLocalCalendar::TimeOfDayText(Ranges[Index].StartMinute);
        Text += TEXT('-');
        // A range that ends exactly at midnight reads 24:00, which Parse takes as the same day's end.
        Text += Ranges[Index].EndMinute == MinutesPerDay ? FString(TEXT("24:00"))
                                                         : FLocalCalendar::TimeOfDayText(Ranges[Index].EndMinute);
    }
    return Text;
}

bool FPlayTimeLedgerDayWindows::operator==(const FPlayTimeLedgerDayWindows& Other) const
{
    // Only the first Num entries count; slots behind them may still hold ranges left over from
    // merging.
    return Num == Other.Num && std::equal(Ranges, Ranges + Num, Other.Ranges);
}

void FPlayTimeLedgerDayWindows::Normalize()
{
    // With starts in order, each range needs comparing only with the last one kept.
    std::sort(Ranges, Ranges + Num, [](const FRange& A, const FRange& B) { return A.StartMinute < B.StartMinute; });
    int32 Kept = 0;
    for (int32 Index = 0; Index < Num; ++Index)
    {
        FRange* const Last = Kept > 0 ? &Ranges[Kept - 1] : nullptr;
        const int16 MergedEnd = Last ? std::max(Last->EndMinute, Ranges[Index].EndMinute) : 0;
        // Touching ranges merge too: 08:00-10:00 and 10:00-12:00 become [480, 720). 10:00-24:00
        // and 20:00-10:00 stay apart, because their union [600, 2040) has no text of its own.
        if (Last && Ranges[Index].StartMinute <= Last->EndMinute && IsWritable(Last->StartMinute, MergedEnd))
        {
            Last->EndMinute = MergedEnd;
        }
        else
        {
            // Kept never runs ahead of Index, so compacting in place overwrites no range still to
            // be read.
            Ranges[Kept++] = Ranges[Index];
        }
    }
    Num = Kept;
}
