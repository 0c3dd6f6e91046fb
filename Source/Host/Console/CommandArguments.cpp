/*
 * Reads a command's arguments by moving one cursor through the text: each Next call takes a word
 * and the numeric ones then check it strictly, so a rejected number is gone and cannot be read
 * again as a word. IsAtEnd and Rest look ahead without moving the cursor.
 */
#include "CommandArguments.h"

#include "Strings/Char.h"
#include "Strings/Parse.h"
#include "Strings/StrictValueParse.h"

bool FCommandArguments::NextWord(FString& OutWord)
{
    return FParse::Token(Cursor, OutWord, true);
}

bool FCommandArguments::NextInt(int64 Min, int64 Max, int64& OutValue)
{
    FString Word;
    return NextWord(Word) && FStrictValueParse::Int64(Word, Min, Max, OutValue, ENumberSyntax::Typed);
}

bool FCommandArguments::NextInt(int32 Min, int32 Max, int32& OutValue)
{
    FString Word;
    return NextWord(Word) && FStrictValueParse::Int32(Word, Min, Max, OutValue, ENumberSyntax::Typed);
}

bool FCommandArguments::NextDecimal(double Min, double Max, double& OutValue)
{
    FString Word;
    return NextWord(Word) && FStrictValueParse::Double(Word, Min, Max, OutValue, ENumberSyntax::Typed);
}

bool FCommandArguments::IsAtEnd() const
{
    const TCHAR* Scan = Cursor;
    while (*Scan && FChar::IsWhitespace(*Scan))
    {
        ++Scan;
    }
    return *Scan == 0;
}

FString FCommandArguments::Rest() const
{
    // Whatever NextWord has already taken is not included.
    return FString(Cursor).TrimStartAndEnd();
}
