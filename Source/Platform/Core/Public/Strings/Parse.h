// FParse: reads words, key=value pairs and quoted strings from console lines and command lines
// through a cursor into null-terminated UTF-16 text.
//
//   const TCHAR* Cursor = TEXT("Limits SET Sub=Local 0 true 90");
//   if (FParse::Command(Cursor, TEXT("limits")) && FParse::Command(Cursor, TEXT("set")))
//   {
//       FString Subsystem;
//       FParse::Value(Cursor, TEXT("Sub="), Subsystem); // "Local"; Cursor still on 'S'
//   }
//
// Shared rules. Blanks are space, tab, CR, LF, VT and FF. Word characters are ASCII letters, digits,
// '_' and every code unit above U+007F (so a word never ends inside a non-ASCII letter or a surrogate
// pair). Letter case is folded for ASCII only. No function reads past the terminating null, whatever
// the text holds (lone quotes, lone surrogates, very long lines); null text reads as empty text and a
// null or empty Match never matches. Nothing keeps a pointer into the text after returning.
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

struct FParse
{
    // Skips blanks, then matches Match ignoring case when the character after it is no word character
    // (or the end). On a match the cursor moves past Match and the blanks after it, onto the next word,
    // and the answer is true. Otherwise the cursor does not move at all.
    // bParseMightTriggerExecution says whether a match may run a command; matching does not depend on it.
    static bool Command(const TCHAR*& Stream, const TCHAR* Match, bool bParseMightTriggerExecution = true);

    // Finds the first Match at or after Stream, ignoring case, that begins the text or follows a
    // character that is no word character; Stream itself is not moved. The value after it is a
    // double-quoted string without its quotes (to the end of text when the closing quote is missing), or
    // else the text up to the next blank, and also up to ',' or ')' when bShouldStopOnSeparator.
    // Answers true when Match was found, even with an empty value; OutValue and *OptStreamGotTo (the
    // first character after the value and its closing quote) are written only then.
    // OutValue never holds more characters than follow Match, so Stream + Len(Match) + OutValue.Len()
    // never passes the terminator.
    static bool Value(const TCHAR* Stream, const TCHAR* Match, FString& OutValue, bool bShouldStopOnSeparator = true,
                      const TCHAR** OptStreamGotTo = nullptr);
    // The value above read as a base-10 int32 (FGenericWidePlatformString::Strtoi). True and OutValue
    // written only when Match was found and its value begins with a number.
    static bool Value(const TCHAR* Stream, const TCHAR* Match, int32& OutValue);
    // The value above read with FGenericWidePlatformString::Atof; true only when it begins with a number.
    static bool Value(const TCHAR* Stream, const TCHAR* Match, float& OutValue);
    // The value above read with FToBoolHelper::FromCStringWide; true whenever Match was found.
    static bool Value(const TCHAR* Stream, const TCHAR* Match, bool& bOutValue);

    // Skips blanks and reads one token: a double-quoted string without its quotes (to the end of text
    // when the closing quote is missing; with bUseEscape, \" stands for " and \\ for \ inside it, any
    // other backslash is kept), or else a plain word up to the next blank. The cursor moves past the
    // token. At the end of the text the answer is false, OutResult is empty and the cursor stands on the
    // terminator. A quoted empty string ("") is a token.
    static bool Token(const TCHAR*& Stream, FString& OutResult, bool bUseEscape);

    // Reads the next line of a multi-line text without its line break (LF, CR or CR LF) and moves the
    // cursor past the break. False, with OutLine empty, only when the cursor stands on the terminator, so
    // "a\n" gives one line and "a\n\nb" gives "a", "" and "b".
    static bool Line(const TCHAR*& Stream, FString& OutLine);
};
