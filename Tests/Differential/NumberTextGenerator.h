// Generated texts for NumberReference.h: blanks, signs, prefixes, digit runs of every base and length,
// points, exponents, words, printed doubles and code units that are not ASCII. The choices come from a
// seeded engine or from fuzzer bytes (DifferentialSupport.h).
#pragma once

#include "Differential/DifferentialSupport.h"

#include <cstdio>
#include <cstring>
#include <string>

template <typename ChoicesType> void AppendDigits(ChoicesType& Choices, std::u16string& Text, uint64 Count, int32 Base)
{
    static const char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const bool bZeros = Choices.Below(8) == 0;
    for (uint64 Index = 0; Index < Count; ++Index)
    {
        const uint64 Digit = bZeros && Choices.Below(16) != 0 ? 0 : Choices.Below(uint64(Base));
        Text += char16_t(Digit < 36 && Choices.Below(2) == 0 && Digit >= 10 ? Digits[Digit + 26] : Digits[Digit]);
    }
}

template <typename ChoicesType> uint64 MakeDigitCount(ChoicesType& Choices)
{
    switch (Choices.Below(8))
    {
    case 0:
        return 0;
    case 1:
        return 15 + Choices.Below(10); // around the digits a double holds exactly
    case 2:
        return 790 + Choices.Below(20); // around the digits Strtod keeps
    default:
        return Choices.Below(12);
    }
}

// Text that reaches every branch of both readers: blanks, signs, prefixes, digit runs of every base
// and length, points, exponents, words, printed doubles and code units that are not ASCII.
template <typename ChoicesType> std::u16string MakeNumberText(ChoicesType& Choices)
{
    static const char* const Blanks[] = {"", "", "", " ", "\t", "\n\v\f\r ", "  "};
    static const char* const Signs[] = {"", "", "", "-", "+", "--", "+-"};
    static const char* const Pieces[] = {"0",   "0x",  "0X", "0b",       "0B",  ".",    "e",      "E", "e-", "e+",
                                         "inf", "INF", "in", "infinity", "nan", "NaN(", "nan(1)", "p", "p-", ")"};
    static const char16_t Foreign[] = {0xA0, 0x660, 0xFF11, 0x3000, 0xD800, 0x2212};
    std::u16string Text = WidenBytes(Blanks[Choices.Below(7)]);
    Text += WidenBytes(Signs[Choices.Below(7)]);
    if (Choices.Below(4) == 0)
    {
        char Printed[1100];
        double Value = 0.0;
        const uint64 Bits = Choices.Bits();
        std::memcpy(&Value, &Bits, sizeof(Value));
        switch (Choices.Below(4))
        {
        case 0:
            std::snprintf(Printed, sizeof(Printed), "%.17g", Value);
            break;
        case 1:
            std::snprintf(Printed, sizeof(Printed), "%.*e", int(Choices.Below(800)), Value);
            break;
        case 2:
            std::snprintf(Printed, sizeof(Printed), "%.*f", int(Choices.Below(30)), Value);
            break;
        default:
            std::snprintf(Printed, sizeof(Printed), "%a", Value);
            break;
        }
        Text += WidenBytes(Printed);
    }
    for (uint64 Piece = Choices.Below(6); Piece > 0; --Piece)
    {
        const uint64 Kind = Choices.Below(10);
        if (Kind < 5)
        {
            AppendDigits(Choices, Text, MakeDigitCount(Choices), Kind == 0 ? 36 : (Kind == 1 ? 16 : 10));
        }
        else if (Kind < 9)
        {
            Text += WidenBytes(Pieces[Choices.Below(sizeof(Pieces) / sizeof(Pieces[0]))]);
        }
        else
        {
            Text += Choices.Below(2) == 0 ? Foreign[Choices.Below(6)] : char16_t(' ' + Choices.Below(95));
        }
    }
    return Text;
}
