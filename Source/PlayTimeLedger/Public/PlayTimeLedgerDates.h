// FPlayTimeLedgerDates: one-off days, each date's own budget, play hours or "no play", which win over
// the weekday's rules for that date only. The INI gives one set ([PlayTimeLedger.Dates]), each user
// may have one of their own, kept by the ledger; a user's field wins over the INI's for the same date.
//
//   FPlayTimeLedgerDayRule Rule;
//   FPlayTimeLedgerDates::ParseRule(TEXT("Budget 120, Hours 07:00-23:00"), Rule, Error);
//   Dates.Set(FCalendarDay{2027, 1, 6}, Rule);       // fields Rule sets replace the date's
//   const FPlayTimeLedgerDayRule* Found = Dates.Find(FCalendarDay{2027, 1, 6});
//
// Kept sorted by date, one entry per date; Find is a binary search and allocates nothing.
#pragma once

#include "Containers/Array.h"
#include "Containers/Optional.h"
#include "PlayTimeLedgerApi.h"
#include "PlayTimeLedgerDayWindows.h"
#include "Strings/String.h"
#include "Time/CalendarDay.h"

// What a date (or a holiday) sets; an unset field leaves the rule below it.
struct FPlayTimeLedgerDayRule
{
    TOptional<int32> BudgetMinutes;
    TOptional<FPlayTimeLedgerDayWindows> Windows;

    bool IsEmpty() const { return !BudgetMinutes && !Windows; }
    // "No play": no minutes and no hour.
    static FPlayTimeLedgerDayRule NoPlay() { return {0, FPlayTimeLedgerDayWindows::None()}; }
    bool operator==(const FPlayTimeLedgerDayRule&) const = default;
};

class PLAYTIMELEDGER_API FPlayTimeLedgerDates
{
public:
    struct FEntry
    {
        FCalendarDay Day;
        FPlayTimeLedgerDayRule Rule;
        bool operator==(const FEntry&) const = default;
    };

    // Sets the fields Rule sets, keeping the date's others; an empty Rule changes nothing.
    void Set(const FCalendarDay& Day, const FPlayTimeLedgerDayRule& Rule);
    // False when the date had no entry.
    bool Clear(const FCalendarDay& Day);
    // Drops the dates before Day; the number dropped.
    int32 DropBefore(const FCalendarDay& Day);
    const FPlayTimeLedgerDayRule* Find(const FCalendarDay& Day) const;
    // Earliest first.
    const TArray<FEntry>& GetEntries() const { return Entries; }
    bool IsEmpty() const { return Entries.IsEmpty(); }

    // "Budget 120, Hours 07:00-12:00,14:00-20:00" (either part alone, in either order), or "No play"
    // or "none". False with a reason naming the bad part.
    static bool ParseRule(const FString& Text, FPlayTimeLedgerDayRule& OutRule, FString& OutError);
    // The form ParseRule reads back to an equal rule.
    static FString RuleToString(const FPlayTimeLedgerDayRule& Rule);
    // What ParseRule takes, for messages.
    static const TCHAR* ExpectedRuleForm();

    // "2027-01-06=Budget 120; 2027-01-07=No play": every entry in one text, as the stores keep it.
    FString ToString() const;
    // Reads ToString's form; an entry that does not read (edited by hand) is skipped.
    static FPlayTimeLedgerDates Parse(const FString& Text);
    // A stored day "2027-01-06"; unset for empty or anything else.
    static TOptional<FCalendarDay> ParseDay(const FString& Text);

    bool operator==(const FPlayTimeLedgerDates&) const = default;

private:
    // The first entry not before Day.
    int32 LowerBound(const FCalendarDay& Day) const;

    TArray<FEntry> Entries;
};
