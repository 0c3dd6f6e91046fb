// The play windows of a whole week, one FPlayTimeLedgerDayWindows per weekday, and the answer they give for a
// moment of local time: whether play is allowed and when that changes next.
//
//   FWeekWindows Week = FWeekWindows::Resolve(UserPlan, IniPlan);
//   Week.SetDay(EDayOfWeek::Friday, Parsed.Windows.GetValue());
//   const FWindowState State = Week.Evaluate(LocalSeconds);
//
// Local seconds count from 1970-01-01 00:00 of the local calendar: a UTC time plus the zone's
// offset at that moment. A day's ranges count from that calendar day's midnight, so a Friday range
// of 20:00-01:00 allows Friday evening and the first hour of Saturday, whatever Saturday says.
#pragma once

#include "Containers/Optional.h"
#include "CoreTypes.h"
#include "PlayTimeLedgerDayWindows.h"
#include "PlayTimeLedgerWindowPlan.h"
#include "Schedule/ClockTime.h"
#include "Schedule/Weekday.h"

enum class EWindowState : uint8
{
    Any,    // no hour of the week is closed
    Open,   // allowed now
    Closed, // not allowed now
};

struct FWindowState
{
    EWindowState State = EWindowState::Any;
    // Local seconds of the next opening (Closed) or closing (Open); unset for Any and for a week
    // without any allowed hour.
    TOptional<int64> NextChange;

    bool IsPlayAllowed() const { return State != EWindowState::Closed; }
    friend bool operator==(const FWindowState&, const FWindowState&) = default;
};

class FWeekWindows
{
public:
    // Any hour, every day.
    FWeekWindows();
    // Per weekday: the user's plan, else the defaults, else any hour.
    static FWeekWindows Resolve(const FPlayTimeLedgerWindowPlan& User, const FPlayTimeLedgerWindowPlan& Defaults);

    void SetDay(EDayOfWeek Day, const FPlayTimeLedgerDayWindows& Windows) { Days[static_cast<int32>(Day)] = Windows; }
    const FPlayTimeLedgerDayWindows& GetDay(EDayOfWeek Day) const { return Days[static_cast<int32>(Day)]; }

    // Looks at most a day back and a week ahead; allocates nothing.
    FWindowState Evaluate(int64 LocalSeconds) const
    {
        return EvaluateDayWindows(
            LocalSeconds, [this](int64 Day) -> const FPlayTimeLedgerDayWindows& { return GetDay(DayOfWeekOf(Day)); });
    }

    // The answer for LocalSeconds when WindowsOf(Day) gives the windows of each calendar day (days
    // since 1970-01-01), whether by weekday or by date. Looks at most a day back and a week ahead.
    template <typename WindowsOfType>
    static FWindowState EvaluateDayWindows(int64 LocalSeconds, const WindowsOfType& WindowsOf);

private:
    FPlayTimeLedgerDayWindows Days[NumDaysOfWeek];
};

// Ranges taken day by day in order of their start are in order of start across days too, because
// every range starts within its own day. Merging them as they come gives the stretches of allowed
// time; the first stretch that ends after the moment decides. The previous day is included for its
// ranges that cross midnight. No closed moment can lie more than a week ahead unless none exists
// within the horizon, so a stretch that reaches the end of the eighth day means the week is open
// throughout.
template <typename WindowsOfType>
FWindowState FWeekWindows::EvaluateDayWindows(int64 LocalSeconds, const WindowsOfType& WindowsOf)
{
    const int64 Today = LocalDayOf(LocalSeconds);
    const int64 HorizonEnd = (Today + 8) * SecondsPerDay;
    bool bHaveStretch = false;
    int64 StretchStart = 0;
    int64 StretchEnd = 0;
    // Closed first: by date, a closed day can be followed by a whole open week.
    auto Decide = [&]() -> FWindowState {
        if (LocalSeconds < StretchStart)
        {
            return {EWindowState::Closed, StretchStart};
        }
        if (StretchEnd >= HorizonEnd)
        {
            return {EWindowState::Any, {}};
        }
        return {EWindowState::Open, StretchEnd};
    };
    for (int64 Day = Today - 1; Day <= Today + 7; ++Day)
    {
        // A copy: the rules by date make each day's windows as they are asked for.
        const FPlayTimeLedgerDayWindows Windows = WindowsOf(Day);
        for (int32 Index = 0; Index < Windows.NumRanges(); ++Index)
        {
            const FPlayTimeLedgerDayWindows::FRange& Range = Windows.GetRange(Index);
            const int64 Start = Day * SecondsPerDay + Range.StartMinute * 60;
            const int64 End = Day * SecondsPerDay + Range.EndMinute * 60;
            if (bHaveStretch && Start <= StretchEnd)
            {
                StretchEnd = StretchEnd > End ? StretchEnd : End;
                continue;
            }
            if (bHaveStretch && StretchEnd > LocalSeconds)
            {
                return Decide();
            }
            bHaveStretch = true;
            StretchStart = Start;
            StretchEnd = End;
        }
    }
    if (bHaveStretch && StretchEnd > LocalSeconds)
    {
        return Decide();
    }
    return {EWindowState::Closed, {}};
}
