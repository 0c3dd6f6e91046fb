/*
 * Keeps one-off day rules in an array sorted by day, with one entry per day, and converts them to
 * and from text. Set, Clear, DropBefore and Find all locate their position with LowerBound, so
 * each change has to leave the array sorted. Parse splits the text into entries, reads each rule
 * with ParseRule and stores it with Set, so text in any order ends up sorted and a repeated date
 * is merged.
 */
#include "PlayTimeLedgerDates.h"

#include "Strings/StrictValueParse.h"

namespace
{
constexpr int32 MaxRuleMinutes = 24 * 60;
constexpr const TCHAR* BudgetWord = TEXT("Budget");
constexpr const TCHAR* HoursWord = TEXT("Hours");

// Text after Word and at least one blank, when Part starts so (any letter case).
bool TakeField(const FString& Part, const TCHAR* Word, FString& OutRest)
{
    const FString Prefix(Word);
    // The length test comes before the indexing, so a bare "Budget" is refused without reading
    // past its end. "Budget60" fails for lack of a blank.
    if (!Part.StartsWith(Prefix, ESearchCase::IgnoreCase) || Part.Len() == Prefix.Len() ||
        (Part[Prefix.Len()] != TEXT(' ') && Part[Prefix.Len()] != TEXT('\t')))
    {
        return false;
    }
    OutRest = Part.Mid(Prefix.Len()).TrimStartAndEnd();
    return true;
}
} // namespace

// Merges rather than replaces: setting only Hours on a day that has a budget keeps the budget. An
// empty rule changes nothing, so no empty entry is stored; removing a day takes Clear.
void FPlayTimeLedgerDates::Set(const FCalendarDay& Day, const FPlayTimeLedgerDayRule& Rule)
{
    if (Rule.IsEmpty())
    {
        return;
    }
    const int32 Index = LowerBound(Day);
    if (Index == Entries.Num() || Entries[Index].Day != Day)
    {
        // LowerBound is the first entry not before Day, so inserting there keeps the order.
        Entries.Insert(FEntry{Day, Rule}, Index);
        return;
    }
    FPlayTimeLedgerDayRule& Kept = Entries[Index].Rule;
    Kept.BudgetMinutes = Rule.BudgetMinutes ? Rule.BudgetMinutes : Kept.BudgetMinutes;
    Kept.Windows = Rule.Windows ? Rule.Windows : Kept.Windows;
}

bool FPlayTimeLedgerDates::Clear(const FCalendarDay& Day)
{
    const int32 Index = LowerBound(Day);
    if (Index == Entries.Num() || Entries[Index].Day != Day)
    {
        return false;
    }
    Entries.RemoveAt(Index);
    return true;
}

// The lower bound is also the number of entries before Day, so that many go from the front and
// Day's own entry stays. Returns how many were removed.
int32 FPlayTimeLedgerDates::DropBefore(const FCalendarDay& Day)
{
    const int32 Count = LowerBound(Day);
    if (Count > 0)
    {
        Entries.RemoveAt(0, Count);
    }
    return Count;
}

// The pointer leads into Entries, so a later Set, Clear or DropBefore can invalidate it.
const FPlayTimeLedgerDayRule* FPlayTimeLedgerDates::Find(const FCalendarDay& Day) const
{
    const int32 Index = LowerBound(Day);
    return Index < Entries.Num() && Entries[Index].Day == Day ? &Entries[Index].Rule : nullptr;
}

// Halves [Low, High) until it is empty: entries below Low are before Day, those from High on are
// not. Returns Entries.Num() when every entry is earlier, so callers check the index before they
// read.
int32 FPlayTimeLedgerDates::LowerBound(const FCalendarDay& Day) const
{
    int32 Low = 0;
    int32 High = Entries.Num();
    while (Low < High)
    {
        const int32 Middle = Low + (High - Low) / 2;
        if (Entries[Middle].Day < Day)
        {
            Low = Middle + 1;
        }
        else
        {
            High = Middle;
        }
    }
    return Low;
}

const TCHAR* FPlayTimeLedgerDates::ExpectedRuleForm()
{
    return TEXT("Budget MINUTES and/or Hours RANGES separated by a comma, or No play");
}

// Parts split at commas; a part that names no field continues the hours before it, whose ranges are
// separated by commas too.
bool FPlayTimeLedgerDates::ParseRule(const FString& Text, FPlayTimeLedgerDayRule& OutRule, FString& OutError)
{
    // Cleared first, but a failure further on can leave a budget already read in it, so use
    // OutRule only when the result is true.
    OutRule = FPlayTimeLedgerDayRule();
    const FString Trimmed = Text.TrimStartAndEnd();
    if (Trimmed.Equals(TEXT("No play"), ESearchCase::IgnoreCase) ||
        Trimmed.Equals(TEXT("none"), ESearchCase::IgnoreCase))
    {
        OutRule = FPlayTimeLedgerDayRule::NoPlay();
        return true;
    }
    TOptional<FString> Hours;
    bool bInHours = false;
    int32 Start = 0;
    // The <= gives one more pass after a trailing comma, so "Budget 60," is refused for its empty
    // part, as is an empty text.
    while (Start <= Trimmed.Len())
    {
        int32 End = Start;
        while (End < Trimmed.Len() && Trimmed[End] != TEXT(','))
        {
            ++End;
        }
        const FString Part = Trimmed.Mid(Start, End - Start).TrimStartAndEnd();
        Start = End + 1;
        FString Rest;
        if (TakeField(Part, BudgetWord, Rest))
        {
            int32 Minutes = 0;
            // A second Budget is refused rather than overriding the first. 0 is a valid budget and
            // differs from an unset one.
            if (OutRule.BudgetMinutes ||
                !FStrictValueParse::Int32(Rest, 0, MaxRuleMinutes, Minutes, ENumberSyntax::Typed))
            {
                OutError = FString::Printf(TEXT("'%s' is not one budget of 0 to %d minutes"), *Part, MaxRuleMinutes);
                return false;
            }
            OutRule.BudgetMinutes = Minutes;
            // Ends the run of hours, so a bare range after a budget is refused instead of joining
            // earlier hours.
            bInHours = false;
        }
        else if (!Hours && TakeField(Part, HoursWord, Rest))
        {
            Hours = Rest;
            bInHours = true;
        }
        else if (bInHours && !Part.IsEmpty())
        {
            // Puts back the comma the split took out: "Hours 09:00-12:00, 14:00-18:00" becomes
            // "09:00-12:00,14:00-18:00" and is parsed as a whole after the loop.
            Hours = Hours.GetValue() + TEXT(",") + Part;
        }
        else
        {
            OutError = Part.IsEmpty() ? FString(TEXT("an empty part"))
                                      : FString::Printf(TEXT("'%s' is neither Budget nor Hours"), *Part);
            return false;
        }
    }
    if (Hours)
    {
        const FPlayTimeLedgerDayWindowsParse Parsed = FPlayTimeLedgerDayWindows::Parse(Hours.GetValue());
        if (!Parsed.Windows)
        {
            OutError = FString::Printf(TEXT("Hours %s: %s"), *Hours.GetValue(), *Parsed.Error);
            return false;
        }
        OutRule.Windows = Parsed.Windows;
    }
    return true;
}

FString FPlayTimeLedgerDates::RuleToString(const FPlayTimeLedgerDayRule& Rule)
{
    // Tested first so that this rule is written in the short form ParseRule accepts, not as its
    // separate fields.
    if (Rule == FPlayTimeLedgerDayRule::NoPlay())
    {
        return FString(TEXT("No play"));
    }
    FString Text;
    if (Rule.BudgetMinutes)
    {
        Text = FString::Printf(TEXT("%s %d"), BudgetWord, Rule.BudgetMinutes.GetValue());
    }
    if (Rule.Windows)
    {
        Text += FString::Printf(TEXT("%s%s %s"), Text.IsEmpty() ? TEXT("") : TEXT(", "), HoursWord,
                                *Rule.Windows->ToString());
    }
    return Text;
}

FString FPlayTimeLedgerDates::ToString() const
{
    FString Text;
    for (const FEntry& Entry : Entries)
    {
        Text += FString::Printf(TEXT("%s%s=%s"), Text.IsEmpty() ? TEXT("") : TEXT("; "), *Entry.Day.ToString(),
                                *RuleToString(Entry.Rule));
    }
    return Text;
}

TOptional<FCalendarDay> FPlayTimeLedgerDates::ParseDay(const FString& Text)
{
    FCalendarDay Day;
    return FCalendarDay::Parse(*Text, Day) ? TOptional<FCalendarDay>(Day) : TOptional<FCalendarDay>();
}

FPlayTimeLedgerDates FPlayTimeLedgerDates::Parse(const FString& Text)
{
    FPlayTimeLedgerDates Dates;
    int32 Start = 0;
    // Entries that lack '=', a readable day or a readable rule are skipped without an error, and
    // the rest still load. A trailing semicolon adds nothing.
    while (Start < Text.Len())
    {
        int32 End = Start;
        while (End < Text.Len() && Text[End] != TEXT(';'))
        {
            ++End;
        }
        const FString Entry = Text.Mid(Start, End - Start).TrimStartAndEnd();
        Start = End + 1;
        const int32 Equals = Entry.FindChar(TEXT('='));
        FCalendarDay Day;
        FPlayTimeLedgerDayRule Rule;
        FString Unused;
        if (Equals != INDEX_NONE && FCalendarDay::Parse(*Entry.Left(Equals).TrimStartAndEnd(), Day) &&
            ParseRule(Entry.Mid(Equals + 1), Rule, Unused))
        {
            Dates.Set(Day, Rule);
        }
    }
    return Dates;
}
