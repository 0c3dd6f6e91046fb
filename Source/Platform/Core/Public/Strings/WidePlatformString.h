// Number readings of UTF-16 text, the way console words and INI values are turned into numbers.
// Both read the longest numeric prefix and never read past the terminating null.
//
//   TCHAR* End = nullptr;
//   int32 User = FGenericWidePlatformString::Strtoi(TEXT(" 42abc"), &End, 10); // 42, End on 'a'
//   double Rate = FGenericWidePlatformString::Atof(TEXT("0.5"));              // 0.5
//
// Only ASCII digits, signs, '.', 'e'/'E' and the letters of bases above ten count; the result never
// depends on the process locale. Null text reads as empty text.
#pragma once

#include "CoreTypes.h"

struct FGenericWidePlatformString
{
    // Skips leading white space (space, tab, CR, LF, VT, FF), takes an optional '+' or '-', then the
    // digits of Base (2..36; letters of either case stand for 10 and up). Base 0 picks 16 after "0x" or
    // "0X", 8 after a leading "0", else 10; base 16 also accepts the "0x" prefix. Values beyond the int32
    // range saturate at INT32_MAX / INT32_MIN while the digits are still consumed. When End is not null it
    // receives the first character not read, or Start when no digit was read (the answer is then 0).
    // A Base outside 0 and 2..36 is a contract violation.
    static int32 Strtoi(const TCHAR* Start, TCHAR** End, int32 Base);

    // Reads a decimal floating-point number: white space, optional sign, digits with an optional '.'
    // (at least one digit on either side), an optional exponent ("e-3"; taken only when it has digits).
    // The answer is always finite: the words "inf", "infinity" and "nan" are no number here, and a
    // magnitude beyond the double range saturates at the largest double of that sign. Text that holds no
    // number reads as 0.0. Rounded correctly however many digits the text holds, whatever exponent it writes.
    static double Atof(const TCHAR* String);

    // Atof that also reports the first character not read (String when no number was read).
    static double Strtod(const TCHAR* Start, TCHAR** End);
};
