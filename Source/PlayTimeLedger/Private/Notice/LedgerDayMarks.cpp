/*
 * Remembers one day's marks per user key. Take records marks and answers the new ones, Get only
 * reads; both compare keys by case.
 */
#include "Notice/LedgerDayMarks.h"

uint32 FLedgerDayMarks::Take(const FString& UserKey, const FCalendarDay& Day, uint32 Marks)
{
    for (FEntry& Entry : Entries)
    {
        if (Entry.UserKey.Equals(UserKey, ESearchCase::CaseSensitive))
        {
            if (Entry.Day != Day)
            {
                // Any other day restarts the entry, an earlier one too, so only the day taken last
                // is remembered.
                Entry.Day = Day;
                Entry.Marks = 0;
            }
            // With binary 001 set, taking 011 answers 010 and leaves 011.
            const uint32 New = Marks & ~Entry.Marks;
            Entry.Marks |= Marks;
            return New;
        }
    }
    Entries.Add(FEntry{UserKey, Day, Marks});
    return Marks;
}

uint32 FLedgerDayMarks::Get(const FString& UserKey, const FCalendarDay& Day) const
{
    for (const FEntry& Entry : Entries)
    {
        if (Entry.UserKey.Equals(UserKey, ESearchCase::CaseSensitive))
        {
            return Entry.Day == Day ? Entry.Marks : 0;
        }
    }
    return 0;
}
