// Strict readers of one whole value, for every number the programs read from text: the text is
// exactly one value in the range asked for, or the reading fails and Value is left as it was, so a
// typo ("60fps", "6O", "1,5") keeps the caller's default instead of turning into some number.
// Nothing around the value is skipped: a caller whose text may carry blanks (INI values) trims
// first. Digits are ASCII and no reading depends on the process locale. Compare FParse and
// FToBoolHelper, which read the start of console words leniently ("2x" is 2 there, and true).
//
//   int64 Port = 0;
//   FStrictValueParse::Int64("8470", 0, 65535, Port);                                  // true
//   int32 Minutes = 0;
//   FStrictValueParse::Int32(TEXT("+5"), 0, 60, Minutes, ENumberSyntax::Typed);        // true, 5
//   FStrictValueParse::Int32(TEXT("5 min"), 0, 60, Minutes, ENumberSyntax::Typed);     // false, still 5
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Strings/String.h"

#include <string_view>

// What a number's text may hold besides an optional '-' and decimal digits (leading zeros included).
enum class ENumberSyntax : uint8
{
    // Nothing more, as programs write numbers: database text, the server's requests and options.
    Written,
    // Also a leading '+', as people type numbers: console words, INI values, the host's options.
    Typed,
    // Also hexadecimal after "0x" or "0X" (integers only; decimals read as Typed): the INI cache's
    // GetInt, whose files may hold either.
    TypedOrHex,
};

struct FStrictValueParse
{
    // true, yes, on, 1 or false, no, off, 0, in any letter case. Other numbers are no boolean here
    // ("2" fails), unlike FToBoolHelper, where any non-zero number is true: in a file a stray digit is
    // more likely a mistake than a wish to switch something on, so it keeps the default.
    static bool Bool(const FString& Text, bool& Value);

    // A whole number from Min to Max. Text holds UTF-16 (FString) or bytes (std::string_view: a
    // command line, a database's text, a request).
    static bool Int32(const FString& Text, int32 Min, int32 Max, int32& Value,
                      ENumberSyntax Syntax = ENumberSyntax::Written);
    static bool Int64(const FString& Text, int64 Min, int64 Max, int64& Value,
                      ENumberSyntax Syntax = ENumberSyntax::Written);
    static bool Int64(std::string_view Text, int64 Min, int64 Max, int64& Value,
                      ENumberSyntax Syntax = ENumberSyntax::Written);

    // A finite decimal from Min to Max: digits with an optional fraction (".5" and "5." read) and an
    // optional exponent ("2e3"). No hexadecimal, infinity or NaN; a value beyond a double fails, and so
    // does a text longer than MaxDecimalChars.
    static constexpr int32 MaxDecimalChars = 512;
    static bool Double(const FString& Text, double Min, double Max, double& Value,
                       ENumberSyntax Syntax = ENumberSyntax::Written);
    static bool Double(std::string_view Text, double Min, double Max, double& Value,
                       ENumberSyntax Syntax = ENumberSyntax::Written);

    // "10, 5,1": the comma-separated items, each with its blanks trimmed, for the caller to read one
    // by one. Fails (Items untouched) on empty text or an empty item.
    static bool List(const FString& Text, TArray<FString>& Items);
};
