// Builders shared by the schedule tests: local seconds of a calendar moment and windows from text.
#pragma once

#include "PlayTimeLedgerDayWindows.h"
#include "Schedule/ClockTime.h"
#include "Time/CalendarDay.h"

#include "Platform/Core/Strings/StringPrinters.h"

#include <gtest/gtest.h>

// Local seconds of Year-Month-Day Hour:Minute:Second.
inline int64 LocalAt(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second = 0)
{
    return FCalendarDay{Year, Month, Day}.ToDaysSinceEpoch() * SecondsPerDay + Hour * 3600 + Minute * 60 + Second;
}

// Windows that the test knows to be valid.
inline FPlayTimeLedgerDayWindows WindowsOf(const TCHAR* Text)
{
    const FPlayTimeLedgerDayWindowsParse Parsed = FPlayTimeLedgerDayWindows::Parse(Text);
    EXPECT_TRUE(Parsed.Windows.IsSet()) << Parsed.Error.ToUtf8().Get();
    return Parsed.Windows.Get(FPlayTimeLedgerDayWindows::None());
}
