// FCommandArguments: the words after a host command's name, read one at a time. Words are separated
// by blanks; a word in double quotes may hold blanks ("Ann Lee").
//
//   FCommandArguments Arguments(TEXT("0 Ann 170 limited"));
//   int32 UserNum; FString Name;
//   if (!Arguments.NextInt(0, 1000, UserNum) || !Arguments.NextWord(Name)) { ...usage... }
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

class FCommandArguments
{
public:
    // Text must outlive this object.
    explicit FCommandArguments(const TCHAR* Text) : Cursor(Text ? Text : TEXT("")) {}

    // False at the end of the words.
    bool NextWord(FString& OutWord);
    // False at the end, or when the next word is not a whole number in [Min, Max]; the word is used
    // up either way.
    bool NextInt(int64 Min, int64 Max, int64& OutValue);
    bool NextInt(int32 Min, int32 Max, int32& OutValue);
    // The same for a decimal number.
    bool NextDecimal(double Min, double Max, double& OutValue);
    // Nothing but blanks left.
    bool IsAtEnd() const;
    // The rest of the text without its leading and trailing blanks.
    FString Rest() const;

private:
    const TCHAR* Cursor;
};
