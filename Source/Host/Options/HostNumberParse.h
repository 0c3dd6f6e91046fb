// Strict number reading for command-line options and console arguments: the whole text must be the
// number, with nothing before or after it, and within the range asked for.
//
//   int64 Fps = 0;
//   if (!FHostNumberParse::WholeNumber("60", 1, 1000, Fps)) { ...usage... }
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

struct FHostNumberParse
{
    // Decimal digits with an optional sign.
    static bool WholeNumber(const char* Text, int64 Min, int64 Max, int64& OutValue);
    static bool WholeNumber(const FString& Text, int64 Min, int64 Max, int64& OutValue);
    // A finite decimal or scientific number ("1.5", "2e3"); no hexadecimal, no infinities, no NaN.
    static bool Decimal(const char* Text, double Min, double Max, double& OutValue);
    static bool Decimal(const FString& Text, double Min, double Max, double& OutValue);
};
