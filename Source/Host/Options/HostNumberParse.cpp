/*
 * Reads numbers strictly: the whole text must be one number within the given range, otherwise the
 * answer is false and OutValue keeps its value. The shape is checked before the C library parses,
 * and the FString overloads pass their UTF-8 text to the char versions.
 */
#include "HostNumberParse.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
bool IsDigit(char Character)
{
    return Character >= '0' && Character <= '9';
}

// Sign, digits, an optional fraction and an optional exponent, and nothing else: strtod alone would
// also take leading blanks, hexadecimal, "inf" and "nan".
bool IsPlainDecimal(const char* Text)
{
    const char* Cursor = Text;
    if (*Cursor == '+' || *Cursor == '-')
    {
        ++Cursor;
    }
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." and an empty text
    // fail.
    int32 NumDigits = 0;
    for (; IsDigit(*Cursor); ++Cursor)
    {
        ++NumDigits;
    }
    if (*Cursor == '.')
    {
        for (++Cursor; IsDigit(*Cursor); ++Cursor)
        {
            ++NumDigits;
        }
    }
    if (NumDigits == 0)
    {
        return false;
    }
    if (*Cursor == 'e' || *Cursor == 'E')
    {
        ++Cursor;
        if (*Cursor == '+' || *Cursor == '-')
        {
            ++Cursor;
        }
        // An exponent needs a digit of its own: "1e-3" passes, "1e" and "1e+" do not.
        if (!IsDigit(*Cursor))
        {
            return false;
        }
        while (IsDigit(*Cursor))
        {
            ++Cursor;
        }
    }
    return *Cursor == '\0';
}
} // namespace

bool FHostNumberParse::WholeNumber(const char* Text, int64 Min, int64 Max, int64& OutValue)
{
    if (!Text)
    {
        return false;
    }
    // Requiring a digit right after one optional sign refuses "+-5" and also " 5", whose blank
    // strtoll would skip.
    const char* Digits = (*Text == '+' || *Text == '-') ? Text + 1 : Text;
    if (!IsDigit(*Digits))
    {
        return false;
    }
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    char* End = nullptr;
    const long long Value = std::strtoll(Text, &End, 10);
    if (errno == ERANGE || *End != '\0' || Value < Min || Value > Max)
    {
        return false;
    }
    OutValue = Value;
    return true;
}

bool FHostNumberParse::WholeNumber(const FString& Text, int64 Min, int64 Max, int64& OutValue)
{
    return WholeNumber(Text.ToUtf8().Get(), Min, Max, OutValue);
}

bool FHostNumberParse::Decimal(const char* Text, double Min, double Max, double& OutValue)
{
    if (!Text || !IsPlainDecimal(Text))
    {
        return false;
    }
    char* End = nullptr;
    const double Value = std::strtod(Text, &End);
    // "1e999" has a valid shape but overflows to infinity, hence the finite check.
    if (*End != '\0' || !std::isfinite(Value) || Value < Min || Value > Max)
    {
        return false;
    }
    OutValue = Value;
    return true;
}

bool FHostNumberParse::Decimal(const FString& Text, double Min, double Max, double& OutValue)
{
    return Decimal(Text.ToUtf8().Get(), Min, Max, OutValue);
}
