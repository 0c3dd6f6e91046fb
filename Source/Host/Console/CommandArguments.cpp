#include "CommandArguments.h"

#include "HostNumberParse.h"
#include "Strings/Char.h"
#include "Strings/Parse.h"

bool FCommandArguments::NextWord(FString& OutWord)
{
    return FParse::Token(Cursor, OutWord, true);
}

bool FCommandArguments::NextInt(int64 Min, int64 Max, int64& OutValue)
{
    FString Word;
    return NextWord(Word) && FHostNumberParse::WholeNumber(Word, Min, Max, OutValue);
}

bool FCommandArguments::NextInt(int32 Min, int32 Max, int32& OutValue)
{
    int64 Value = 0;
    if (!NextInt(static_cast<int64>(Min), static_cast<int64>(Max), Value))
    {
        return false;
    }
    OutValue = static_cast<int32>(Value);
    return true;
}

bool FCommandArguments::NextDecimal(double Min, double Max, double& OutValue)
{
    FString Word;
    return NextWord(Word) && FHostNumberParse::Decimal(Word, Min, Max, OutValue);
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
    return FString(Cursor).TrimStartAndEnd();
}
