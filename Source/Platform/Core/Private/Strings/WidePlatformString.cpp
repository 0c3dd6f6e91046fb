#include "Strings/WidePlatformString.h"

#include "Misc/AssertionMacros.h"
#include "Strings/Char.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// 36 and above for anything that is no digit in any base.
int32 DigitValue(TCHAR Char)
{
    if (FChar::IsDigit(Char))
    {
        return Char - TEXT('0');
    }
    if (Char >= TEXT('a') && Char <= TEXT('z'))
    {
        return Char - TEXT('a') + 10;
    }
    if (Char >= TEXT('A') && Char <= TEXT('Z'))
    {
        return Char - TEXT('A') + 10;
    }
    return 36;
}

void SetEnd(TCHAR** End, const TCHAR* Position)
{
    if (End)
    {
        *End = const_cast<TCHAR*>(Position);
    }
}

// Moves past leading blanks and one sign; answers whether the sign was a minus.
bool SkipBlanksAndSign(const TCHAR*& Cursor)
{
    while (FChar::IsWhitespace(*Cursor))
    {
        ++Cursor;
    }
    const bool bNegative = *Cursor == TEXT('-');
    if (bNegative || *Cursor == TEXT('+'))
    {
        ++Cursor;
    }
    return bNegative;
}

// Enough significant digits that keeping them plus one sticky digit rounds like the full text: every
// halfway point between two doubles has fewer than 770 significant decimal digits.
constexpr int32 MaxKeptDigits = 800;
// Where the position of the digits plus the written exponent is capped: far beyond the double range
// either way for any 801 kept digits.
constexpr int64 ExponentLimit = 1000000;
// Where a written exponent stops growing. No text in memory has enough digits to bring an exponent this
// large back into range, and its sum with any digit position stays far from overflowing.
constexpr int64 WrittenExponentLimit = int64(1) << 52;
} // namespace

int32 FGenericWidePlatformString::Strtoi(const TCHAR* Start, TCHAR** End, int32 Base)
{
    checkf(Base == 0 || (Base >= 2 && Base <= 36), "Strtoi: base %d is neither 0 nor in 2..36", Base);
    if (!Start)
    {
        SetEnd(End, Start);
        return 0;
    }

    const TCHAR* Cursor = Start;
    const bool bNegative = SkipBlanksAndSign(Cursor);
    // The prefix is taken only when a hex digit follows, so "0x" alone reads as 0 with End on the 'x'.
    // Each look-ahead stops at the terminator because the character before it was not one.
    if ((Base == 0 || Base == 16) && Cursor[0] == TEXT('0') && (Cursor[1] == TEXT('x') || Cursor[1] == TEXT('X')) &&
        DigitValue(Cursor[2]) < 16)
    {
        Cursor += 2;
        Base = 16;
    }
    else if (Base == 0)
    {
        Base = Cursor[0] == TEXT('0') ? 8 : 10;
    }

    const TCHAR* const FirstDigit = Cursor;
    const int64 Limit = bNegative ? -int64(INT32_MIN) : int64(INT32_MAX);
    int64 Magnitude = 0;
    for (int32 Digit = DigitValue(*Cursor); Digit < Base; Digit = DigitValue(*++Cursor))
    {
        Magnitude = Magnitude * Base + Digit;
        if (Magnitude > Limit)
        {
            Magnitude = Limit;
        }
    }
    if (Cursor == FirstDigit)
    {
        SetEnd(End, Start);
        return 0;
    }
    SetEnd(End, Cursor);
    return static_cast<int32>(bNegative ? -Magnitude : Magnitude);
}

double FGenericWidePlatformString::Atof(const TCHAR* String)
{
    return Strtod(String, nullptr);
}

double FGenericWidePlatformString::Strtod(const TCHAR* Start, TCHAR** End)
{
    if (!Start)
    {
        SetEnd(End, Start);
        return 0.0;
    }

    const TCHAR* Cursor = Start;
    const bool bNegative = SkipBlanksAndSign(Cursor);

    // The C library converts a narrow copy written as "<digits>e<exponent>": no decimal point, so the
    // locale's idea of one never matters, and the copy stays bounded however long the text is.
    char Narrow[MaxKeptDigits + 32];
    int32 Length = 0;
    if (bNegative)
    {
        Narrow[Length++] = '-';
    }
    int32 KeptDigits = 0;
    int64 Exponent = 0;
    bool bDroppedNonZero = false;
    bool bAnyDigit = false;
    auto TakeDigit = [&](TCHAR Digit, bool bFraction) {
        bAnyDigit = true;
        if (KeptDigits == 0 && Digit == TEXT('0'))
        {
            Exponent -= bFraction ? 1 : 0;
        }
        else if (KeptDigits < MaxKeptDigits)
        {
            Narrow[Length++] = static_cast<char>(Digit);
            ++KeptDigits;
            Exponent -= bFraction ? 1 : 0;
        }
        else
        {
            Exponent += bFraction ? 0 : 1;
            bDroppedNonZero |= Digit != TEXT('0');
        }
    };

    while (FChar::IsDigit(*Cursor))
    {
        TakeDigit(*Cursor++, false);
    }
    if (*Cursor == TEXT('.') && (bAnyDigit || FChar::IsDigit(Cursor[1])))
    {
        ++Cursor;
        while (FChar::IsDigit(*Cursor))
        {
            TakeDigit(*Cursor++, true);
        }
    }
    if (!bAnyDigit)
    {
        SetEnd(End, Start);
        return 0.0;
    }

    if (*Cursor == TEXT('e') || *Cursor == TEXT('E'))
    {
        const TCHAR* ExponentCursor = Cursor + 1;
        bool bNegativeExponent = false;
        if (*ExponentCursor == TEXT('+') || *ExponentCursor == TEXT('-'))
        {
            bNegativeExponent = *ExponentCursor == TEXT('-');
            ++ExponentCursor;
        }
        if (FChar::IsDigit(*ExponentCursor))
        {
            int64 Written = 0;
            while (FChar::IsDigit(*ExponentCursor))
            {
                Written = Written * 10 + (*ExponentCursor++ - TEXT('0'));
                if (Written > WrittenExponentLimit)
                {
                    Written = WrittenExponentLimit;
                }
            }
            Exponent += bNegativeExponent ? -Written : Written;
            Cursor = ExponentCursor;
        }
    }
    SetEnd(End, Cursor);

    if (KeptDigits == 0)
    {
        return bNegative ? -0.0 : 0.0;
    }
    if (bDroppedNonZero)
    {
        Narrow[Length++] = '1';
        --Exponent;
    }
    Exponent = Exponent < -ExponentLimit ? -ExponentLimit : (Exponent > ExponentLimit ? ExponentLimit : Exponent);
    std::snprintf(Narrow + Length, sizeof(Narrow) - Length, "e%lld", static_cast<long long>(Exponent));

    // strtod reports range errors through errno; callers of a text reading should not see that.
    const int SavedErrno = errno;
    double Value = std::strtod(Narrow, nullptr);
    errno = SavedErrno;
    if (std::isinf(Value))
    {
        Value = std::copysign(DBL_MAX, Value);
    }
    return Value;
}
