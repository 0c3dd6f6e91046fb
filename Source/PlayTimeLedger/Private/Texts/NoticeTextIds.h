// Every text id of the ledger's catalogs with the arguments its pattern may name. Each catalog under
// Config/Localization has each id; the ledger picks one id per text slot from a notice
// (NoticeTexts.h) and formats it with these arguments only.
//
//   "LeftToday"      minutes            "{minutes, plural, one {# minute} other {# minutes}} left today."
//   "StartsAgainOn"  weekday, time      "Play time starts again on {weekday} at {time}."
#pragma once

#include "CoreTypes.h"

struct FNoticeTextId
{
    const TCHAR* Id;
    // Null after the last; at most three.
    const char* Arguments[3];
};

inline constexpr FNoticeTextId NoticeTextIds[] = {
    {TEXT("Played"), {"minutes"}},
    {TEXT("RequestAnswered"), {"minutes"}},
    {TEXT("GraceGiven"), {"minutes"}},
    {TEXT("NoLimit"), {}},
    {TEXT("LeftToday"), {"minutes"}},
    {TEXT("LeftThisWeek"), {"minutes"}},
    {TEXT("LeftThisMonth"), {"minutes"}},
    {TEXT("LeftForTitleToday"), {"minutes"}},
    {TEXT("LeftBeforeBedtime"), {"minutes"}},
    {TEXT("SpentToday"), {}},
    {TEXT("SpentThisWeek"), {}},
    {TEXT("SpentThisMonth"), {}},
    {TEXT("TitleSpentToday"), {}},
    {TEXT("NotAllowedNow"), {}},
    {TEXT("TimeForABreak"), {}},
    {TEXT("StartsAgainAt"), {"time"}},
    {TEXT("StartsAgainOn"), {"weekday", "time"}},
    {TEXT("StartsAgainOnDate"), {"date", "time"}},
    {TEXT("AllowedAgainAt"), {"time"}},
    {TEXT("AllowedAgainOn"), {"weekday", "time"}},
    {TEXT("NotAllowedAnyDay"), {}},
    {TEXT("BreakEndsAt"), {"time"}},
    {TEXT("EndsAt"), {"time"}},
    {TEXT("AllowedUntil"), {"time"}},
    {TEXT("NextDayAt"), {"time"}},
    {TEXT("NextWeekOn"), {"weekday", "time"}},
    {TEXT("NextMonthOn"), {"date", "time"}},
};
