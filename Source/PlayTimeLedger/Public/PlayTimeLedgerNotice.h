// FPlayTimeLedgerNotice: why a ledger record warns, as facts a game's UI shows in its own words:
// whose time, which limit binds, how many minutes are left and until when. The ledger broadcasts one
// through FPlayTimeLedger::OnNotice in the frame the service warns (right after its warning
// broadcast) and before any exit request:
//
//   Ledger->OnNotice.AddLambda([](const FPlayTimeLedgerNotice& Notice) {
//       if (Notice.Reason == EPlayTimeLedgerNoticeReason::BudgetLow) ShowCountdown(Notice.MinutesLeft);
//   });
//
// Local times are in the user's zone, as the user's days and windows are.
#pragma once

#include "Containers/Optional.h"
#include "CoreTypes.h"
#include "Delegates/MulticastDelegate.h"
#include "Online/UniqueNetId.h"
#include "PlayTimeLedgerApi.h"
#include "Strings/String.h"
#include "Time/CalendarDay.h"

#include <compare>

enum class EPlayTimeLedgerNoticeReason : uint8
{
    // The reward rate changed (a tier, a limit reached or a window opening).
    RateChanged,
    // A reminder of the service's tier table fell due (or NotifyNow).
    Reminder,
    // BudgetWarningMinutes before the binding budget ends.
    BudgetLow,
    // The day's budget, the week's or the month's cap is used up.
    BudgetSpent,
    WeekSpent,
    MonthSpent,
    // WindowWarningMinutes (or BudgetWarningMinutes) before the play window closes.
    WindowClosing,
    WindowClosed,
    // The account's bonus or settings, read back from the store, differ: changed by another process.
    ChangedElsewhere,
    // An answer to the user's request for time: GrantedMinutes, Note.
    RequestAnswered,
    // SessionMaxMinutes of continuous play: a break until Left.NextOpens, when play may go on.
    BreakDue,
    BreakOver,
    // FPlayTimeLedger::RequestGrace gave GrantedMinutes at the INI's GraceRate to finish, once today.
    GraceGiven,
};

// The limit that leaves the least time.
enum class EPlayTimeLedgerLimit : uint8
{
    None,
    Day,
    Week,
    Month,
    // The time until the play window closes, or the window while closed.
    Window,
    // A break due after continuous play: 0 left until it is over.
    Break,
    // This title's own cap of the day (TitleDailyMinutes), within the day's budget; it resets with the day.
    Title,
};

// A local time: the day and the minutes after its midnight.
struct FPlayTimeLedgerLocalTime
{
    FCalendarDay Day;
    int32 Minutes = 0;

    auto operator<=>(const FPlayTimeLedgerLocalTime&) const = default;
};

struct FPlayTimeLedgerMinutesLeft
{
    // The least of the day's, week's and month's minutes left and the minutes until the window closes
    // (0 while closed or on a break); unset when none of them limits the user (or the user has no limit).
    TOptional<int32> Minutes;
    EPlayTimeLedgerLimit Binding = EPlayTimeLedgerLimit::None;
    // When the binding limit next gives time: the window's next opening, the break's end, the next
    // day, week or month start. Unset with no binding limit and for a window that never opens again.
    TOptional<FPlayTimeLedgerLocalTime> NextOpens;

    bool operator==(const FPlayTimeLedgerMinutesLeft&) const = default;
};

struct PLAYTIMELEDGER_API FPlayTimeLedgerNotice
{
    FUniqueNetIdPtr UserId;
    EPlayTimeLedgerNoticeReason Reason = EPlayTimeLedgerNoticeReason::Reminder;
    int32 PlayedMinutes = 0;
    FPlayTimeLedgerMinutesLeft Left;
    // False while a limit is spent, the window is closed or a break is due.
    bool bPlayAllowed = true;
    // When the open play window closes next; unset while closed and without windows.
    TOptional<FPlayTimeLedgerLocalTime> WindowCloses;
    // The user's local time when the notice was made, to the minute.
    FPlayTimeLedgerLocalTime LocalNow;
    float RewardRate = 1.0f;
    // RequestAnswered: the minutes granted (0: refused) and the parent's note. GraceGiven: the
    // minutes of grace.
    int32 GrantedMinutes = 0;
    FString Note;

    // "BudgetLow", "WindowClosed", ...: the reason as the event log and the host's panels name it.
    static const TCHAR* ReasonName(EPlayTimeLedgerNoticeReason Reason);
    // "none", "today", "week", "month", "window", "break", "title".
    static const TCHAR* LimitName(EPlayTimeLedgerLimit Limit);
};

using FOnPlayTimeLedgerNotice = TMulticastDelegate<void(const FPlayTimeLedgerNotice& Notice)>;
// The ledger asks the game to end for Notice.UserId (Notice.Reason: a spent limit or a closed window;
// a break never asks).
using FOnPlayTimeLedgerExitRequest = TMulticastDelegate<void(const FPlayTimeLedgerNotice& Notice)>;
