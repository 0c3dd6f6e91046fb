// FLedgerDayMarks: what the ledger already told each user today (a budget-low notice at 10 minutes,
// the exit request), kept across the user's records so that logging out and in again does not repeat
// it. Marks are bits; a later day starts with none.
//
//   const uint32 New = Marks.Take(UserKey, Today, LowMinuteBits);   // the bits not taken before
//
// Game thread only. A walk over the users seen, made only when something is to be told.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Strings/String.h"
#include "Time/CalendarDay.h"

class FLedgerDayMarks
{
public:
    static constexpr uint32 ExitRequestMark = 1u << 31;

    // Sets Marks for UserKey on Day; answers those of them that were not set before.
    uint32 Take(const FString& UserKey, const FCalendarDay& Day, uint32 Marks);
    // The marks set for UserKey on Day.
    uint32 Get(const FString& UserKey, const FCalendarDay& Day) const;

private:
    struct FEntry
    {
        FString UserKey;
        FCalendarDay Day;
        uint32 Marks = 0;
    };
    TArray<FEntry> Entries;
};
