// FLedgerCommandArguments: reads the words after a ledger sub-command, one at a time, and on the first
// word that does not fit writes the one Warning of the line: the syntax, what was expected and what
// came instead. Once it failed every later read fails quietly, so a handler reads all it needs and
// checks Ok() once before changing anything.
//
//   FLedgerCommandArguments Args(TEXT("GRANT N MINUTES"), Arguments);
//   const FUniqueNetIdPtr UserId = Args.User();
//   const int32 Minutes = Args.Number(TEXT("MINUTES"), -1440, 1440);
//   if (!Args.End()) { return; }
#pragma once

#include "CoreTypes.h"
#include "Online/UniqueNetId.h"
#include "PlayTimeLedgerDayWindows.h"
#include "Strings/String.h"
#include "Time/CalendarDay.h"

class FLedgerCommandArguments
{
public:
    FLedgerCommandArguments(const TCHAR* InSyntax, const TCHAR* InCursor) : Syntax(InSyntax), Cursor(InCursor) {}

    // N: a local user number that is logged in on the "Local" identity service; null on failure.
    FUniqueNetIdPtr User();
    // A whole decimal number from Min to Max; Min on failure.
    int32 Number(const TCHAR* Name, int32 Min, int32 Max);
    // As Number, or Default when the line ends here.
    int32 OptionalNumber(const TCHAR* Name, int32 Min, int32 Max, int32 Default);
    // true or false, in any letter case.
    bool Flag();
    // Play windows as FPlayTimeLedgerDayWindows::Parse reads them; none on failure.
    FPlayTimeLedgerDayWindows Hours(const TCHAR* Name);
    // A date YYYY-MM-DD; 1970-01-01 on failure.
    FCalendarDay Date(const TCHAR* Name);
    // An IANA time zone name this machine's tz database knows; empty on failure.
    FString ZoneName(const TCHAR* Name);
    // A weekday's name, or unset when the line ends here.
    TOptional<EDayOfWeek> OptionalDayOfWeek(const TCHAR* Name);
    // The next word as it is; empty on failure (the line ended).
    FString Word(const TCHAR* Name);
    // What is left of the line, blanks around it dropped; may be empty. At most MaxChars characters.
    FString Rest(const TCHAR* Name, int32 MaxChars);
    // Whether the next word is Word (any letter case); takes it only then.
    bool TakeWord(const TCHAR* Word);
    // Takes the next word when it is Word (any letter case); else fails saying Expected.
    bool Expect(const TCHAR* Word, const TCHAR* Expected);
    // Whether the line ends here (nothing but blanks left); reads nothing.
    bool TakeEnd() const;
    // Whether nothing but blanks is left, and every read succeeded.
    bool End();

    bool Ok() const { return !bFailed; }

private:
    // False at the end of the line.
    bool NextWord(FString& OutWord);
    void Fail(const TCHAR* Expected, const FString& Got);

    const TCHAR* Syntax;
    const TCHAR* Cursor;
    bool bFailed = false;
};
