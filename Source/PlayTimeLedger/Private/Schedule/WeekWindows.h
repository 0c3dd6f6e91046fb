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
    FWindowState Evaluate(int64 LocalSeconds) const;

private:
    FPlayTimeLedgerDayWindows Days[NumDaysOfWeek];
};
