// What a flush reads back: one user to read (FLedgerReadRequest) and what the store answers about
// them (FLedgerUserSnapshot): the user's settings (if any were ever kept), the requested day, and the
// latest day stored for the user, which keeps a record from going back to an earlier day when the
// wall clock is set back.
#pragma once

#include "Containers/Array.h"
#include "Containers/Optional.h"
#include "PlayTimeLedgerDay.h"
#include "PlayTimeLedgerUserSettings.h"
#include "Strings/String.h"
#include "Time/CalendarDay.h"

// One user to read back with a flush: the account's settings and its days around Day.
struct FLedgerReadRequest
{
    // Valid for the call.
    const FString* UserKey;
    FCalendarDay Day;
};

struct FLedgerUserSnapshot
{
    TOptional<FPlayTimeLedgerUserSettings> Settings;
    // The requested day; zeros when nothing is stored for it.
    FPlayTimeLedgerDay Requested;
    TOptional<FPlayTimeLedgerDay> Latest;
    // The requested day's seconds of the store's title (ILedgerStore::SetTitle) alone.
    double TitlePlayedSeconds = 0.0;
    // The latest NumRecentDays stored days, newest first: the week's and the month's minutes before
    // the requested day come from these.
    TArray<FPlayTimeLedgerDay> Recent;
    // How far the store's calendar time was ahead of the machine's when it answered, when the store's
    // clock decides the day (a server); unset when the machine's does.
    TOptional<double> ClockOffsetSeconds;
    // A month and the six days of its first week before it.
    static constexpr int32 NumRecentDays = 31 + 6;
};
