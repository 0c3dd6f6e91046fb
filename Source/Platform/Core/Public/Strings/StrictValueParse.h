// Strict readers of one whole value, for configuration values: blanks around the value are ignored,
// and anything else that is not part of the value makes the reading fail, so a typo leaves the
// caller's default in place instead of turning into some value. Compare FParse and FToBoolHelper,
// which read the start of console words leniently ("2x" is 2 there, and true).
//
//   int32 Fps = 60;
//   FStrictValueParse::Int32(TEXT(" 0x3C "), Fps);   // true, Fps == 60
//   FStrictValueParse::Int32(TEXT("60fps"), Fps);    // false, Fps unchanged
//
// Every reader answers false and leaves Value untouched when the text is not exactly one value.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Strings/String.h"

struct FStrictValueParse
{
    // true, yes, on, 1 or false, no, off, 0, in any letter case. Other numbers are no boolean here
    // ("2" fails), unlike FToBoolHelper, where any non-zero number is true: in a file a stray digit is
    // more likely a mistake than a wish to switch something on, so it keeps the default.
    static bool Bool(const FString& Text, bool& Value);
    // Decimal with an optional sign, or hexadecimal after "0x"; must fit in 32 bits.
    static bool Int32(const FString& Text, int32& Value);
    // As Int32 without hexadecimal: decimal digits with an optional sign. For values a person types as
    // a count (minutes, days), where "0x20" is more likely a typo than a wish for 32.
    static bool DecimalInt32(const FString& Text, int32& Value);
    // Decimal or scientific notation with an optional sign, read without regard to the process locale
    // (std::from_chars rules, so "inf" and "nan" read too); no hexadecimal.
    static bool Double(const FString& Text, double& Value);
    // "10, 5,1": the comma-separated items, each with its blanks trimmed, for the caller to read one
    // by one. Fails (Items untouched) on empty text or an empty item.
    static bool List(const FString& Text, TArray<FString>& Items);
};
