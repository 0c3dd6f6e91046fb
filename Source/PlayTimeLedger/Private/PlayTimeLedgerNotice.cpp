/*
 * Turns the reason and the limit of a notice into fixed text names. Both functions are plain
 * switches that return string literals, so the pointers stay valid for as long as the library is
 * loaded and nobody frees them. Neither switch has a default case, which lets a compiler warn when
 * a new enumerator has no name here.
 */
#include "PlayTimeLedgerNotice.h"

const TCHAR* FPlayTimeLedgerNotice::ReasonName(EPlayTimeLedgerNoticeReason Reason)
{
    switch (Reason)
    {
    case EPlayTimeLedgerNoticeReason::RateChanged:
        return TEXT("RateChanged");
    case EPlayTimeLedgerNoticeReason::Reminder:
        return TEXT("Reminder");
    case EPlayTimeLedgerNoticeReason::BudgetLow:
        return TEXT("BudgetLow");
    case EPlayTimeLedgerNoticeReason::BudgetSpent:
        return TEXT("BudgetSpent");
    case EPlayTimeLedgerNoticeReason::WeekSpent:
        return TEXT("WeekSpent");
    case EPlayTimeLedgerNoticeReason::MonthSpent:
        return TEXT("MonthSpent");
    case EPlayTimeLedgerNoticeReason::WindowClosing:
        return TEXT("WindowClosing");
    case EPlayTimeLedgerNoticeReason::WindowClosed:
        return TEXT("WindowClosed");
    case EPlayTimeLedgerNoticeReason::ChangedElsewhere:
        return TEXT("ChangedElsewhere");
    case EPlayTimeLedgerNoticeReason::RequestAnswered:
        return TEXT("RequestAnswered");
    case EPlayTimeLedgerNoticeReason::BreakDue:
        return TEXT("BreakDue");
    case EPlayTimeLedgerNoticeReason::BreakOver:
        return TEXT("BreakOver");
    case EPlayTimeLedgerNoticeReason::GraceGiven:
        return TEXT("GraceGiven");
    }
    // Reached only by a value outside the cases above, such as a cast integer; it then reads the
    // same as a real Reminder.
    return TEXT("Reminder");
}

const TCHAR* FPlayTimeLedgerNotice::LimitName(EPlayTimeLedgerLimit Limit)
{
    switch (Limit)
    {
    case EPlayTimeLedgerLimit::Day:
        // The day's limit is named "today", not "day", so text compared with this name must use
        // that word.
        return TEXT("today");
    case EPlayTimeLedgerLimit::Week:
        return TEXT("week");
    case EPlayTimeLedgerLimit::Month:
        return TEXT("month");
    case EPlayTimeLedgerLimit::Window:
        return TEXT("window");
    case EPlayTimeLedgerLimit::Break:
        return TEXT("break");
    case EPlayTimeLedgerLimit::Title:
        return TEXT("title");
    case EPlayTimeLedgerLimit::None:
        break;
    }
    return TEXT("none");
}
