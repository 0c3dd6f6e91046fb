/*
 * Reads a console line word by word through one cursor that each successful read moves on. The
 * typed readers fetch a word with NextWord, convert it and hand anything unfit to Fail, which
 * prints the warning and sets bFailed. From then on they return their fallback values without
 * reading, so those values mean nothing until Ok(), End() or Expect() has confirmed success.
 * TakeWord and OptionalNumber look ahead by saving the cursor and putting it back.
 */
#include "Console/LedgerCommandArguments.h"

#include "Console/LedgerConsoleAnswer.h"
#include "Online/OnlineIdentity.h"
#include "Online/OnlineSubsystem.h"
#include "Schedule/Weekday.h"
#include "Strings/Parse.h"
#include "Strings/StrictValueParse.h"
#include "Time/TimeZone.h"

namespace
{
// An empty word stands for a line that ran out, so the warning says that instead of showing empty
// quotes.
FString Quoted(const FString& Word)
{
    return Word.IsEmpty() ? FString(TEXT("the end of the line")) : FString(TEXT("\"")) + Word + TEXT("\"");
}
} // namespace

bool FLedgerCommandArguments::NextWord(FString& OutWord)
{
    // Cleared first so that no text of an earlier read remains when the line has ended and the
    // word goes to Fail.
    OutWord = FString();
    return FParse::Token(Cursor, OutWord, false);
}

void FLedgerCommandArguments::Fail(const TCHAR* Expected, const FString& Got)
{
    // Only the first failure is printed; later ones would mostly be its consequences.
    if (bFailed)
    {
        return;
    }
    bFailed = true;
    LEDGER_ANSWER(Warning, TEXT("PlayTimeLedger %s: expected %s, got %s"), Syntax, Expected, *Quoted(Got));
}

FUniqueNetIdPtr FLedgerCommandArguments::User()
{
    FString Word;
    int32 LocalUserNum = 0;
    if (bFailed)
    {
        return FUniqueNetIdPtr();
    }
    // Shared by both failures below: a word that is not a number in range, and a valid number
    // under which nobody is logged in.
    const auto FailUser = [this](const FString& Got) {
        Fail(*FString::Printf(TEXT("N, the number of a logged-in local user from 0 to %d"), MAX_LOCAL_PLAYERS - 1),
             Got);
    };
    if (!NextWord(Word) ||
        !FStrictValueParse::Int32(Word, 0, MAX_LOCAL_PLAYERS - 1, LocalUserNum, ENumberSyntax::Typed))
    {
        FailUser(Word);
        return FUniqueNetIdPtr();
    }
    // Only a name some code interned already can name the subsystem.
    FName LocalName;
    IOnlineSubsystem* Subsystem =
        FName::FindExisting(FString(TEXT("Local")), LocalName) ? IOnlineSubsystem::Get(LocalName) : nullptr;
    // A missing subsystem, service or user each ends as a null id, so the single check below
    // covers them all.
    const IOnlineIdentityPtr Identity = Subsystem ? Subsystem->GetIdentityInterface() : IOnlineIdentityPtr();
    FUniqueNetIdPtr UserId = Identity.IsValid() ? Identity->GetUniquePlayerId(LocalUserNum) : FUniqueNetIdPtr();
    if (!UserId.IsValid())
    {
        FailUser(Word);
    }
    return UserId;
}

int32 FLedgerCommandArguments::Number(const TCHAR* Name, int32 Min, int32 Max)
{
    FString Word;
    int32 Value = 0;
    if (bFailed)
    {
        // Min is in range and looks like a real answer: with -1440 to 1440 a failed read gives
        // -1440, so check for failure before using it.
        return Min;
    }
    if (!NextWord(Word) || !FStrictValueParse::Int32(Word, Min, Max, Value, ENumberSyntax::Typed))
    {
        Fail(*FString::Printf(TEXT("%s, a whole number from %d to %d"), Name, Min, Max), Word);
        return Min;
    }
    return Value;
}

int32 FLedgerCommandArguments::OptionalNumber(const TCHAR* Name, int32 Min, int32 Max, int32 Default)
{
    const TCHAR* Before = Cursor;
    FString Word;
    if (bFailed || !NextWord(Word))
    {
        return Default;
    }
    // Puts the word back for Number to read again. A word that is present but wrong therefore
    // fails with Number's warning; Default is only for a line that ends here or has failed
    // already.
    Cursor = Before;
    return Number(Name, Min, Max);
}

bool FLedgerCommandArguments::Flag()
{
    FString Word;
    if (bFailed)
    {
        return false;
    }
    // The result can be ignored: at the end of the line the word is empty, matches neither true
    // nor false, and fails below.
    NextWord(Word);
    if (Word.Equals(FString(TEXT("true")), ESearchCase::IgnoreCase))
    {
        return true;
    }
    if (!Word.Equals(FString(TEXT("false")), ESearchCase::IgnoreCase))
    {
        Fail(TEXT("true or false"), Word);
    }
    // Reached for a typed "false" and for a failure alike; only Ok() tells them apart.
    return false;
}

FPlayTimeLedgerDayWindows FLedgerCommandArguments::Hours(const TCHAR* Name)
{
    FString Word;
    if (bFailed)
    {
        return FPlayTimeLedgerDayWindows::None();
    }
    // Not checked here either: at the end of the line Parse gets the empty word and decides
    // whether that is acceptable.
    NextWord(Word);
    const FPlayTimeLedgerDayWindowsParse Parsed = FPlayTimeLedgerDayWindows::Parse(Word);
    if (!Parsed.Windows)
    {
        Fail(*FString::Printf(TEXT("%s, %s (%s)"), Name, FPlayTimeLedgerDayWindows::ExpectedForm(), *Parsed.Error),
             Word);
        return FPlayTimeLedgerDayWindows::None();
    }
    return Parsed.Windows.GetValue();
}

FCalendarDay FLedgerCommandArguments::Date(const TCHAR* Name)
{
    FString Word;
    FCalendarDay Day;
    if (!bFailed && (!NextWord(Word) || !FCalendarDay::Parse(*Word, Day)))
    {
        Fail(*FString::Printf(TEXT("%s, a date YYYY-MM-DD"), Name), Word);
    }
    return Day;
}

FString FLedgerCommandArguments::ZoneName(const TCHAR* Name)
{
    FString Word;
    // Only receives the result of the lookup and is then dropped; the caller gets the name as
    // typed, not the zone.
    FTimeZone Zone = FTimeZone::Local();
    if (bFailed)
    {
        return FString();
    }
    if (!NextWord(Word) || !FTimeZone::FromName(Word, Zone))
    {
        Fail(*FString::Printf(TEXT("%s, a time zone of the tz database such as Europe/Berlin"), Name), Word);
        return FString();
    }
    return Word;
}

TOptional<EDayOfWeek> FLedgerCommandArguments::OptionalDayOfWeek(const TCHAR* Name)
{
    FString Word;
    // Unset can mean that the line ended, which is no failure, or that a word was no weekday,
    // which is; Ok() tells which.
    if (bFailed || !NextWord(Word))
    {
        return {};
    }
    const TOptional<EDayOfWeek> Day = ParseDayOfWeek(*Word);
    if (!Day)
    {
        Fail(*FString::Printf(TEXT("%s, a weekday from Monday to Sunday"), Name), Word);
    }
    return Day;
}

FString FLedgerCommandArguments::Word(const TCHAR* Name)
{
    FString Next;
    if (!bFailed && !NextWord(Next))
    {
        Fail(Name, Next);
    }
    // Tests bFailed again because the Fail above may just have set it.
    return bFailed ? FString() : Next;
}

FString FLedgerCommandArguments::Rest(const TCHAR* Name, int32 MaxChars)
{
    if (bFailed)
    {
        return FString();
    }
    FString Left = FString(Cursor).TrimStartAndEnd();
    // Moves to the terminator even when the text turns out too long, since this read uses up the
    // whole line. The limit applies after trimming: with MaxChars 5, "  hello " passes.
    Cursor += FCString::Strlen(Cursor);
    if (Left.Len() > MaxChars)
    {
        Fail(*FString::Printf(TEXT("%s of at most %d characters"), Name, MaxChars),
             FString::Printf(TEXT("%d characters"), Left.Len()));
        return FString();
    }
    return Left;
}

bool FLedgerCommandArguments::TakeWord(const TCHAR* Word)
{
    const TCHAR* Before = Cursor;
    FString Next;
    if (bFailed || !NextWord(Next) || !Next.Equals(FString(Word), ESearchCase::IgnoreCase))
    {
        // Not finding the word is no failure, so the cursor goes back and the next read sees the
        // same word.
        Cursor = Before;
        return false;
    }
    return true;
}

bool FLedgerCommandArguments::TakeEnd() const
{
    // Skips blanks on a copy, leaving the cursor alone. bFailed is not consulted, so this speaks
    // only about the text left.
    const TCHAR* Rest = Cursor;
    while (*Rest == TEXT(' ') || *Rest == TEXT('\t'))
    {
        ++Rest;
    }
    return *Rest == TEXT('\0');
}

bool FLedgerCommandArguments::Expect(const TCHAR* Word, const TCHAR* Expected)
{
    FString Next;
    // The bFailed test comes first so that nothing is read after a failure.
    if (!bFailed && (!NextWord(Next) || !Next.Equals(FString(Word), ESearchCase::IgnoreCase)))
    {
        Fail(Expected, Next);
    }
    return !bFailed;
}

bool FLedgerCommandArguments::End()
{
    FString Word;
    // A leftover word is an error: if "x" follows the last argument, the warning ends with:
    // expected nothing more, got "x".
    if (!bFailed && NextWord(Word))
    {
        Fail(TEXT("nothing more"), Word);
    }
    return !bFailed;
}
