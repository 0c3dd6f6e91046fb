/*
 * Parses and runs the ledger's console subcommands. Run finds the row of the first word in a
 * static table and hands the rest of the line to that row's function, which reads its arguments in
 * the order of the syntax and touches the ledger only once the reader has accepted the line.
 * GRANT, WINDOWS, DATE and the PIN-guarded settings pass MayChange before their line is read, and
 * a successful change is answered with the user's status line. Rows for plain settings are built
 * from LedgerSettingFields and share one function. What the functions here print goes to the
 * output device Run was given.
 */
#include "PlayTimeLedgerCommands.h"

#include "Console/LedgerChangeGate.h"
#include "Console/LedgerCommandArguments.h"
#include "Console/LedgerConsoleAnswer.h"
#include "Console/LedgerRulesCommand.h"
#include "Console/LedgerStatusLine.h"
#include "Guard/LedgerParentLock.h"
#include "PlayTimeLedger.h"
#include "Schedule/BudgetPeriods.h"
#include "Schedule/PeriodTotals.h"
#include "Store/LedgerRead.h"
#include "Store/LedgerSettingFields.h"
#include "Strings/Parse.h"
#include "Time/WallClock.h"

#include <algorithm>

namespace
{
// One grant may span the whole range a day's bonus may have, so a number inside it can still be
// refused once it is added to the bonus already there. The help text of GRANT in Entries writes
// this range out as digits and has to follow any change.
constexpr int32 MaxGrantMinutes = FPlayTimeLedgerDay::MaxBonusMinutes;
// The help text of HISTORY in Entries names this default as a digit too.
constexpr int32 DefaultHistoryDays = 7;
constexpr int32 MaxHistoryDays = 366;

void LogStatus(const FPlayTimeLedgerUser& Record)
{
    LEDGER_ANSWER(Display, TEXT("%s"), *FLedgerStatusLine::Build(Record));
}

// The record a change goes to, or one Warning when the user has none.
FPlayTimeLedgerUser* FindRecord(FPlayTimeLedger& Ledger, const FUniqueNetId& UserId, const TCHAR* Syntax)
{
    FPlayTimeLedgerUser* Record = Ledger.FindUser(UserId);
    if (!Record)
    {
        LEDGER_ANSWER(Warning, TEXT("PlayTimeLedger %s: expected a user registered with the ledger, got [%s]"), Syntax,
                      *UserId.ToString());
    }
    return Record;
}

// Whether a command that changes limits may run: never where the family server keeps them, and on a
// local store with a parent PIN only while it is unlocked. One Warning when not.
bool MayChange(FPlayTimeLedger& Ledger, const TCHAR* Syntax)
{
    // The first word of the syntax names the command in the warnings: "GRANT N MINUTES" gives
    // "PlayTimeLedger GRANT".
    FString Command(TEXT("PlayTimeLedger "));
    for (const TCHAR* Cursor = Syntax; *Cursor && *Cursor != TEXT(' '); ++Cursor)
    {
        Command.AppendChar(*Cursor);
    }
    // With a server store the ledger builds its parent lock from an empty hash, and such a lock
    // counts as open. The PIN check below would let the change pass there, so this check is the
    // one that stops it.
    if (FLedgerChangeGate::RefusedByServer(Ledger.GetSettings(), *Command))
    {
        return false;
    }
    if (!Ledger.AreChangesUnlocked())
    {
        LEDGER_ANSWER(
            Warning,
            TEXT("%s: changes are locked by the parents' PIN; PlayTimeLedger UNLOCK PIN opens them for %d minutes"),
            *Command, static_cast<int32>(FLedgerParentLock::UnlockSeconds / 60.0));
        return false;
    }
    return true;
}

void RunStatus(FPlayTimeLedger& Ledger, const TCHAR* Arguments)
{
    FLedgerCommandArguments Args(TEXT("STATUS"), Arguments);
    if (!Args.End())
    {
        return;
    }
    if (Ledger.GetUsers().IsEmpty())
    {
        LEDGER_ANSWER(Display, TEXT("No users"));
    }
    // Over an empty list this does nothing, so the "No users" branch needs no return.
    for (const FPlayTimeLedgerUser* Record : Ledger.GetUsers())
    {
        LogStatus(*Record);
    }
}

void RunGrant(FPlayTimeLedger& Ledger, const TCHAR* Arguments)
{
    static constexpr const TCHAR* Syntax = TEXT("GRANT N MINUTES");
    if (!MayChange(Ledger, Syntax))
    {
        return;
    }
    FLedgerCommandArguments Args(Syntax, Arguments);
    const FUniqueNetIdPtr UserId = Args.User();
    const int32 Minutes = Args.Number(TEXT("MINUTES"), -MaxGrantMinutes, MaxGrantMinutes);
    // End() is asked before UserId is dereferenced, so the id is used only after the whole line
    // was accepted. The other commands keep the same order.
    const FPlayTimeLedgerUser* Record = Args.End() ? FindRecord(Ledger, *UserId, Syntax) : nullptr;
    if (!Record)
    {
        return;
    }
    // The ledger also answers false for an unknown user and for a server store, but FindRecord and
    // MayChange have ruled both out. A false here is therefore the record's own refusal, which the
    // warning explains as a bonus out of range.
    if (!Ledger.GrantBonusMinutes(*UserId, Minutes))
    {
        // The cast comes before the addition, so the sum is made in 64 bits. With 1400 bonus
        // minutes today and a grant of 100 the warning names 1500.
        LEDGER_ANSWER(
            Warning,
            TEXT("PlayTimeLedger %s: today's bonus of [%s] would be %lld minutes, beyond %d..%d; nothing changed"),
            Syntax, *UserId->ToString(), static_cast<long long>(Record->GetBonusMinutesToday()) + Minutes,
            -FPlayTimeLedgerDay::MaxBonusMinutes, FPlayTimeLedgerDay::MaxBonusMinutes);
        return;
    }
    // Record points at the live record rather than a copy, so the line already shows the new
    // bonus.
    LogStatus(*Record);
}

// What the syntax names after N ("MINUTES|none": "MINUTES or none"), for the Warning of a bad value.
FString ExpectedValue(const FLedgerSettingField& Field)
{
    FString Expected;
    // Skips the two characters "N " in front of the value. Each ConsoleSyntax handed in has to
    // begin with them; a shorter text would start the loop beyond its terminator.
    for (const TCHAR* Char = Field.ConsoleSyntax + 2; *Char; ++Char)
    {
        if (*Char == TEXT('|'))
        {
            Expected += TEXT(" or ");
        }
        else
        {
            Expected.AppendChar(*Char);
        }
    }
    return Expected;
}

// Reads the value after N according to the setting's type. Flags are dealt with first, so "none"
// is no value for them; for the other types it gives a null value.
FLedgerSettingValue ReadValue(FLedgerCommandArguments& Args, const FLedgerSettingField& Field)
{
    if (Field.Type == ELedgerSettingType::Flag)
    {
        return FLedgerSettingValue::OfNumber(Args.Flag() ? 1 : 0);
    }
    // Tried before the typed reads, because a zone name or a plain word would otherwise take
    // "none" as its text.
    if (Args.TakeWord(TEXT("none")))
    {
        return FLedgerSettingValue::Null();
    }
    const FString Expected = ExpectedValue(Field);
    switch (Field.Type)
    {
    case ELedgerSettingType::Minutes:
        return FLedgerSettingValue::OfNumber(Args.Number(*Expected, 0, Field.MaxMinutes));
    case ELedgerSettingType::ZoneName:
        return FLedgerSettingValue::OfText(Args.ZoneName(*Expected));
    // Languages are read here as one plain word. A new setting type lands here as well until it
    // gets a case of its own.
    default:
        return FLedgerSettingValue::OfText(Args.Word(*Expected));
    }
}

// "WORD N VALUE|none" of a described setting; none goes back to the INI's. A change the parents' PIN
// guards is refused before the line is read, a language (the child's own) only where the server decides.
void RunSettingCommand(FPlayTimeLedger& Ledger, const TCHAR* Arguments, const FLedgerSettingField& Field)
{
    // A word BUDGET with the syntax "N MINUTES|none" gives "BUDGET N MINUTES|none", from which
    // MayChange takes the part before the first space as the command's name.
    const FString Syntax = FString(Field.ConsoleWord) + TEXT(" ") + Field.ConsoleSyntax;
    if (Field.bGuardedByPin && !MayChange(Ledger, *Syntax))
    {
        return;
    }
    FLedgerCommandArguments Args(*Syntax, Arguments);
    const FUniqueNetIdPtr UserId = Args.User();
    const FLedgerSettingValue Value = ReadValue(Args, Field);
    const FPlayTimeLedgerUser* Record = Args.End() ? FindRecord(Ledger, *UserId, *Syntax) : nullptr;
    // The null test comes first, so an unknown user gets FindRecord's warning alone and not the
    // server's refusal on top of it.
    if (!Record ||
        (!Field.bGuardedByPin && FLedgerChangeGate::RefusedByServer(
                                     Ledger.GetSettings(), *(FString(TEXT("PlayTimeLedger ")) + Field.ConsoleWord))))
    {
        return;
    }
    // The change is made on a copy of all the user's settings and handed back whole, so the fields
    // this command does not name keep their values.
    FPlayTimeLedgerUserSettings Changed = Record->GetSettings();
    Field.Set(Changed, Value);
    // Only a language that no catalog serves is refused.
    if (!Ledger.SetUserSettings(*UserId, Changed))
    {
        LEDGER_ANSWER(Warning, TEXT("PlayTimeLedger %s: no texts in the language %s; nothing changed"), *Syntax,
                      *Value.Text);
        return;
    }
    if (Field.Type == ELedgerSettingType::Language)
    {
        // The status line says nothing about languages, so this setting gets an answer of its own.
        LEDGER_ANSWER(Display, TEXT("User [%s] texts in %s"), *Record->GetUserKey(), *Record->GetLanguage());
        return;
    }
    LogStatus(*Record);
}

// A table row's function receives only the ledger and the arguments, with no room for the field it
// serves. Each index therefore gets its own instance, which passes the field on.
template <int32 Index> void RunSetting(FPlayTimeLedger& Ledger, const TCHAR* Arguments)
{
    RunSettingCommand(Ledger, Arguments, LedgerSettingFields[Index]);
}

// The row of the described setting at Index (LedgerSettingIndex of its word).
template <int32 Index> constexpr TConsoleSubCommand<FPlayTimeLedger> SettingCommand()
{
    // A word that LedgerSettingFields does not have stops the build here instead of indexing the
    // array with INDEX_NONE at run time.
    static_assert(Index != INDEX_NONE, "no described setting has this console word");
    const FLedgerSettingField& Field = LedgerSettingFields[Index];
    return {{Field.ConsoleWord, Field.ConsoleSyntax, Field.ConsoleHelp}, &RunSetting<Index>};
}

void RunWindows(FPlayTimeLedger& Ledger, const TCHAR* Arguments)
{
    static constexpr const TCHAR* Syntax = TEXT("WINDOWS N HOURS|any|none [DAY]");
    if (!MayChange(Ledger, Syntax))
    {
        return;
    }
    FLedgerCommandArguments Args(Syntax, Arguments);
    const FUniqueNetIdPtr UserId = Args.User();
    const FPlayTimeLedgerDayWindows Hours = Args.Hours(TEXT("HOURS"));
    // Without a DAY this stays unset and the hours are set for every day.
    const TOptional<EDayOfWeek> Day = Args.OptionalDayOfWeek(TEXT("DAY"));
    if (!Args.End() || !FindRecord(Ledger, *UserId, Syntax))
    {
        return;
    }
    // The result needs no check: SetWindows is false only for an unknown user or a server store,
    // and FindRecord and MayChange have excluded both. The same holds for the two date calls in
    // RunDate.
    Ledger.SetWindows(*UserId, Hours, Day);
    LogStatus(*Ledger.FindUser(*UserId));
}

void RunDate(FPlayTimeLedger& Ledger, const TCHAR* Arguments)
{
    static constexpr const TCHAR* Syntax = TEXT("DATE N YYYY-MM-DD BUDGET MINUTES|HOURS RANGES|NONE|CLEAR");
    if (!MayChange(Ledger, Syntax))
    {
        return;
    }
    FLedgerCommandArguments Args(Syntax, Arguments);
    const FUniqueNetIdPtr UserId = Args.User();
    const FCalendarDay Day = Args.Date(TEXT("the date"));
    FPlayTimeLedgerDayRule Rule;
    bool bClear = false;
    // One line sets one kind of rule. "BUDGET 120" fills only BudgetMinutes and leaves Windows as
    // a new rule has it, and HOURS does the reverse.
    if (Args.TakeWord(TEXT("BUDGET")))
    {
        Rule.BudgetMinutes = Args.Number(TEXT("MINUTES"), 0, FPlayTimeLedgerSettings::MaxBudgetMinutes);
    }
    else if (Args.TakeWord(TEXT("HOURS")))
    {
        Rule.Windows = Args.Hours(TEXT("RANGES"));
    }
    else if (Args.TakeWord(TEXT("NONE")))
    {
        Rule = FPlayTimeLedgerDayRule::NoPlay();
    }
    else
    {
        // CLEAR is the last keyword tried, so the text for a word that fits none of them can name
        // all four.
        bClear = Args.Expect(TEXT("CLEAR"), TEXT("BUDGET, HOURS, NONE or CLEAR"));
    }
    if (!Args.End() || !FindRecord(Ledger, *UserId, Syntax))
    {
        return;
    }
    if (bClear)
    {
        Ledger.ClearDate(*UserId, Day);
    }
    else
    {
        Ledger.SetDate(*UserId, Day, Rule);
    }
    LogStatus(*Ledger.FindUser(*UserId));
}

// " titles Racing 41 min, Puzzle 20 min": each title's share of Day, or nothing when none is kept.
FString TitlesText(const TArray<FPlayTimeLedgerTitleDay>& Titles, const FCalendarDay& Day)
{
    // Titles covers all the days that were read, so every call filters it again; RunHistory calls
    // this once for each line it prints.
    FString Text;
    for (const FPlayTimeLedgerTitleDay& Share : Titles)
    {
        if (Share.Day == Day)
        {
            // The heading starts with a space because the text is appended directly to the bonus
            // or grace before it.
            Text += Text.IsEmpty() ? TEXT(" titles ") : TEXT(", ");
            Text += FString::Printf(TEXT("%s %d min"), *Share.Title, FPeriodTotals::WholeMinutes(Share.PlayedSeconds));
        }
    }
    return Text;
}

void RunHistory(FPlayTimeLedger& Ledger, const TCHAR* Arguments)
{
    static constexpr const TCHAR* Syntax = TEXT("HISTORY N [DAYS]");
    FLedgerCommandArguments Args(Syntax, Arguments);
    // There is no FindRecord here. ReadHistory builds the key from the id, so the days of a user
    // who is not registered now can be shown too.
    const FUniqueNetIdPtr UserId = Args.User();
    const int32 NumDays = Args.OptionalNumber(TEXT("DAYS"), 1, MaxHistoryDays, DefaultHistoryDays);
    if (!Args.End())
    {
        return;
    }
    // Enough days for the week's and the month's totals, whatever number of days is shown.
    TArray<FPlayTimeLedgerDay> Days;
    TArray<FPlayTimeLedgerTitleDay> Titles;
    // This blocks the game thread until the store answers, for at most HistoryReadTimeoutSeconds.
    if (!Ledger.ReadHistory(*UserId, std::max(NumDays, FLedgerUserSnapshot::NumRecentDays), Days, Titles))
    {
        LEDGER_ANSWER(Warning, TEXT("PlayTimeLedger HISTORY: the store did not answer in time"));
        return;
    }
    if (Days.IsEmpty())
    {
        LEDGER_ANSWER(Display, TEXT("No days kept for [%s]"), *UserId->ToString());
    }
    // More days may have been read than were asked for, and fewer may exist, so both bounds count.
    // For "HISTORY 0 3" three lines are printed while the totals below still use everything read.
    // Taking the first rows shows the latest days only while the list is newest first, as the help
    // text says.
    for (int32 Index = 0; Index < Days.Num() && Index < NumDays; ++Index)
    {
        const FPlayTimeLedgerDay& Day = Days[Index];
        const int32 Grace = Ledger.GetGraceMinutes(*UserId, Day.Day);
        // The texts made inside the call live until the whole statement ends, so the pointers
        // taken from them stay valid while the line is formatted.
        LEDGER_ANSWER(Display, TEXT("%s played %d min bonus %d%s%s"), *Day.Day.ToString(),
                      FPeriodTotals::WholeMinutes(Day.PlayedSeconds), Day.BonusMinutes,
                      Grace > 0 ? *FString::Printf(TEXT(" grace %d"), Grace) : TEXT(""), *TitlesText(Titles, Day.Day));
    }
    const FPlayTimeLedgerUser* Record = Ledger.FindUser(*UserId);
    // A registered user's record names its own current day. Without a record the ledger's calendar
    // turns the wall clock into one.
    const FCalendarDay Today = Record ? Record->GetDay() : Ledger.GetCalendar().GetDay(FWallClock::UtcSeconds());
    // The week may begin in the month before: for Friday 2027-01-01 with weeks starting on Monday,
    // the week's total runs from 2026-12-28 and the month's from 2027-01-01.
    const FCalendarDay WeekStart = FirstDayOfWeek(Today, Ledger.GetSettings().WeekStartsOn);
    const FCalendarDay MonthStart = FirstDayOfMonth(Today);
    LEDGER_ANSWER(Display, TEXT("week from %s played %d min"), *WeekStart.ToString(),
                  FPeriodTotals::WholeMinutes(FPeriodTotals::SumPlayedSeconds(Days, WeekStart, Today)));
    LEDGER_ANSWER(Display, TEXT("month from %s played %d min"), *MonthStart.ToString(),
                  FPeriodTotals::WholeMinutes(FPeriodTotals::SumPlayedSeconds(Days, MonthStart, Today)));
}

void RunPair(FPlayTimeLedger& Ledger, const TCHAR* Arguments)
{
    FLedgerCommandArguments Args(TEXT("PAIR CODE"), Arguments);
    const FString Code = Args.Word(TEXT("CODE, the pairing code from the parents' page"));
    if (Args.End())
    {
        // Pair reports its outcome through the log, because the exchange runs on the writer thread
        // and may end after this command's output device has been put back.
        Ledger.Pair(Code);
    }
}

void RunRequest(FPlayTimeLedger& Ledger, const TCHAR* Arguments)
{
    FLedgerCommandArguments Args(TEXT("REQUEST N MINUTES [NOTE]"), Arguments);
    const FUniqueNetIdPtr UserId = Args.User();
    // RequestMoreTime checks the same bounds again. Its message and the help text in Entries write
    // the 240 out as digits, so they change together with the constant.
    const int32 Minutes = Args.Number(TEXT("MINUTES"), 1, FPlayTimeLedger::MaxRequestMinutes);
    const FString Note = Args.Rest(TEXT("NOTE"), FPlayTimeLedger::MaxRequestNoteChars);
    if (Args.End())
    {
        Ledger.RequestMoreTime(*UserId, Minutes, Note);
    }
}

// The PIN goes to the lock alone: no message of this command repeats it.
void RunUnlock(FPlayTimeLedger& Ledger, const TCHAR* Arguments)
{
    FLedgerCommandArguments Args(TEXT("UNLOCK PIN"), Arguments);
    const FString Pin = Args.Word(TEXT("PIN"));
    // Extra words are looked for with a second scan of the line instead of Args.End(), so the
    // warning is the fixed text below with nothing from the line in it.
    const TCHAR* Rest = Arguments;
    FString Extra;
    if (!Args.Ok())
    {
        return;
    }
    // The first token is the PIN that was already read. A second one means extra words: "12 34" is
    // refused here and never reaches the lock, so it costs no try.
    FParse::Token(Rest, Extra, false);
    if (FParse::Token(Rest, Extra, false))
    {
        LEDGER_ANSWER(Warning, TEXT("PlayTimeLedger UNLOCK PIN: expected the PIN alone, one word"));
        return;
    }
    // UnlockChanges logs each outcome itself, so its result is not needed.
    Ledger.UnlockChanges(Pin);
}

const TConsoleSubCommand<FPlayTimeLedger> Entries[] = {
    {{TEXT("STATUS"), TEXT(""), TEXT("one line per user: day, minutes played, budget, bonus, left, window, rule")},
     &RunStatus},
    {{TEXT("GRANT"), TEXT("N MINUTES"), TEXT("bonus minutes for today, or a cut when negative (-1440..1440)")},
     &RunGrant},
    SettingCommand<LedgerSettingIndex(TEXT("BUDGET"))>(),
    SettingCommand<LedgerSettingIndex(TEXT("LIMIT"))>(),
    {{TEXT("HISTORY"), TEXT("N [DAYS]"),
      TEXT("the user's last days, newest first (default 7), and the week's and month's totals")},
     &RunHistory},
    {{TEXT("WINDOWS"), TEXT("N HOURS|any|none [DAY]"),
      TEXT("the user's own play hours (07:00-21:00,...) for every day or one weekday")},
     &RunWindows},
    SettingCommand<LedgerSettingIndex(TEXT("WEEKLY"))>(),
    SettingCommand<LedgerSettingIndex(TEXT("MONTHLY"))>(),
    SettingCommand<LedgerSettingIndex(TEXT("ZONE"))>(),
    {{TEXT("PAIR"), TEXT("CODE"), TEXT("pairs this device with the family server (Store=server) by a parent's code"),
      true},
     &RunPair},
    {{TEXT("REQUEST"), TEXT("N MINUTES [NOTE]"),
      TEXT("asks the parents for more minutes today (1..240, Store=server); the answer comes with a flush")},
     &RunRequest},
    {{TEXT("UNLOCK"), TEXT("PIN"), TEXT("opens the changing commands for 10 minutes where ParentPinHash is set"), true},
     &RunUnlock},
    SettingCommand<LedgerSettingIndex(TEXT("LANGUAGE"))>(),
    {{TEXT("DATE"), TEXT("N YYYY-MM-DD BUDGET MINUTES|HOURS RANGES|NONE|CLEAR"),
      TEXT("the user's own one-off day, over the weekday's rules for that date only; CLEAR drops it")},
     &RunDate},
    {{TEXT("RULES"), TEXT("YEAR [N]"),
      TEXT("every day of the year as the rules give it (the user's own with N), one JSON line each")},
     &FLedgerRulesCommand::Run},
};
// Objects of one file are initialised from top to bottom, so Entries has to stay above this. The
// size is taken from the array, and a new row needs no count changed.
const TConsoleSubCommandTable<FPlayTimeLedger, sizeof(Entries) / sizeof(Entries[0])> Table(TEXT("PlayTimeLedger"),
                                                                                           Entries);
} // namespace

const IConsoleSubCommands& FPlayTimeLedgerCommands::GetTable()
{
    return Table;
}

void FPlayTimeLedgerCommands::Run(FPlayTimeLedger& Ledger, const TCHAR* Line, FOutputDevice& Ar)
{
    // Stays until Run returns by either path, and then puts the former device back, so a command
    // run from within another does not redirect the outer one's later answers.
    const FLedgerConsoleAnswer::FScope Answering(Ar);
    const TCHAR* Cursor = Line;
    // Find moves Cursor past a word it knows, so the function gets only its arguments. When
    // nothing matches, the unknown word is read from Cursor below.
    if (const TConsoleSubCommand<FPlayTimeLedger>* Entry = Table.Find(Cursor))
    {
        Entry->Run(Ledger, Cursor);
        return;
    }
    FString Words;
    for (int32 Index = 0; Index < Table.Num(); ++Index)
    {
        const TCHAR* Word = Table.GetEntryText(Index).Word;
        Words += Words.IsEmpty() ? FString(Word) : FString(TEXT(", ")) + Word;
    }
    // Got stays empty when nothing was typed, and the warning then says "the end of the line"; a
    // word FOO appears as "FOO" in quotes.
    FString Got;
    FParse::Token(Cursor, Got, false);
    LEDGER_ANSWER(Warning, TEXT("PlayTimeLedger: expected one of %s, got %s"), *Words,
                  Got.IsEmpty() ? TEXT("the end of the line") : *(FString(TEXT("\"")) + Got + TEXT("\"")));
}
