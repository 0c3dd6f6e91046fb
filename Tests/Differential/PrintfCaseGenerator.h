// Generated Printf cases for PrintfReference.h: every conversion, flag, width, precision and length
// that String.h lists, with edge integers, doubles of every class and narrow and UTF-16 text, near the
// limits now and then. The choices come from a seeded engine or from fuzzer bytes (DifferentialSupport.h).
#pragma once

#include "Differential/DifferentialSupport.h"
#include "Differential/PrintfReference.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

// Draws one random Printf case. MakePrintfCase picks the conversion first, because the precision
// range, the length and the argument depend on it, and MakeArgument then fills in a matching value
// from the integer, double and text makers. ChoicesType must offer Below, which returns a value
// under its bound, and Bits, which returns 64 raw bits. All draws come from one Choices object in
// a fixed order, so adding or moving a draw changes the cases that a given seed or input produces.
template <typename ChoicesType> int64 MakeCount(ChoicesType& Choices, EPrintfCount Kind, bool bFloat)
{
    static const int64 Large[] = {4095, 4096, 4097, 10000, 0x7fffffff, 99999999999};
    // One count in eight is large. A star count is passed as an int, so its choice stops before
    // 99999999999, which does not fit one.
    int64 Value = int64(Choices.Below(8) == 0 ? Large[Choices.Below(Kind == EPrintfCount::Star ? 5 : 6)]
                                              : Choices.Below(bFloat && Choices.Below(4) == 0 ? 400 : 30));
    // Only star counts turn negative, since a minus written before a width would be read as a
    // flag.
    if (Kind == EPrintfCount::Star && Choices.Below(4) == 0)
    {
        // Plain negation of 0x7fffffff would stop one short of the lowest int, so that value is
        // mapped to it directly.
        Value = Value == 0x7fffffff ? -0x7fffffff - 1 : -Value;
    }
    return Value;
}

template <typename ChoicesType> uint64 MakeIntegerBits(ChoicesType& Choices)
{
    // Values on both sides of the signed and unsigned limits at 8, 16, 32 and 64 bits.
    static const uint64 Edges[] = {0,
                                   1,
                                   0x7f,
                                   0x80,
                                   0xff,
                                   0x7fff,
                                   0x8000,
                                   0xffff,
                                   0x7fffffff,
                                   0x80000000,
                                   0xffffffff,
                                   uint64(INT64_MAX),
                                   uint64(INT64_MIN),
                                   UINT64_MAX};
    if (Choices.Below(4) == 0)
    {
        return Edges[Choices.Below(sizeof(Edges) / sizeof(Edges[0]))];
    }
    // The random shift spreads the magnitudes: a shift of 56 leaves at most 8 bits, where
    // unshifted draws would nearly all be huge.
    const uint64 Bits = Choices.Bits() >> Choices.Below(64);
    // Negation in unsigned arithmetic wraps without undefined behaviour: 5 becomes the bit pattern
    // of -5.
    return Choices.Below(2) == 0 ? Bits : uint64(0) - Bits;
}

template <typename ChoicesType> double MakeDouble(ChoicesType& Choices)
{
    static const double Edges[] = {0.0,
                                   -0.0,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::nan(""),
                                   -std::nan(""),
                                   DBL_MAX,
                                   -DBL_MAX,
                                   DBL_MIN,
                                   4.9406564584124654e-324,
                                   0.5,
                                   1.5,
                                   2.5,
                                   0.125,
                                   1e22,
                                   1e23,
                                   9.5,
                                   0.05,
                                   1e-5,
                                   123456789.0};
    switch (Choices.Below(5))
    {
    case 0:
        return Edges[Choices.Below(sizeof(Edges) / sizeof(Edges[0]))];
    case 1:
    {
        const uint64 Bits = Choices.Bits();
        double Value;
        // Copying raw bits reaches every class of double, subnormals, infinities and NaNs
        // included.
        std::memcpy(&Value, &Bits, sizeof(Value));
        return Value;
    }
    case 2: // halfway cases of the shorter precisions
        // Dividing by a power of two keeps the value exact, so it can be a true tie. A draw of
        // 10003 with shift 2 gives 3.5 / 4 = 0.875, halfway between 0.87 and 0.88 at two decimals.
        return (double(int64(Choices.Below(20001)) - 10000) + 0.5) / double(uint64(1) << Choices.Below(12));
    case 3:
        // Short decimals that mostly have no exact binary form, such as 234567 / 10^3 = 234.567.
        return double(int64(Choices.Below(2000001)) - 1000000) / std::pow(10.0, double(Choices.Below(12)));
    default:
        // The shift leaves 53 bits, which a double holds exactly. Exponents from -1100 to 1099 run
        // past both ends of the range, so zero and infinity can come out too.
        return std::ldexp(double(Choices.Bits() >> 11), int(Choices.Below(2200)) - 1100);
    }
}

template <typename ChoicesType> std::u16string MakeText(ChoicesType& Choices, bool bWide)
{
    // Units are drawn one at a time, so surrogates mostly stand alone and form a valid pair only
    // by chance.
    static const char16_t WideUnits[] = {0xE9, 0x4E2D, 0xD83D, 0xDE00, 0xD800, 0xDFFF, 0xFFFD, 0xFFFF};
    std::u16string Text;
    const uint64 Count = Choices.Below(8) == 0 ? Choices.Below(5000) : Choices.Below(12);
    for (uint64 Index = 0; Index < Count; ++Index)
    {
        const uint64 Pick = Choices.Below(8);
        // Three units in four are printable ASCII. The others stay within one byte for narrow
        // text, and none is zero, so the text cannot end early.
        Text += Pick < 6 ? char16_t(' ' + Choices.Below(95))
                         : (bWide ? WideUnits[Choices.Below(8)] : char16_t(0x80 + Choices.Below(128)));
    }
    return Text;
}

template <typename ChoicesType> void MakeArgument(ChoicesType& Choices, FPrintfCase& Case)
{
    // Arguments for h and hh are promoted to int when passed, so they share the 32-bit kinds with
    // the empty length.
    const bool bLong = Case.Length != "" && Case.Length != "h" && Case.Length != "hh";
    switch (Case.Conversion)
    {
    case 'd':
    case 'i':
        Case.Kind = bLong ? EPrintfArg::Int64 : EPrintfArg::Int32;
        Case.Bits = MakeIntegerBits(Choices);
        break;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        Case.Kind = bLong ? EPrintfArg::UInt64 : EPrintfArg::UInt32;
        Case.Bits = MakeIntegerBits(Choices);
        break;
    case 'c':
    {
        static const uint64 Ranges[] = {0x80, 0x100, 0x110000};
        const uint64 Pick = Choices.Below(4);
        Case.Kind = EPrintfArg::Int32;
        // Three picks stay within ASCII, a single byte or the Unicode range; the fourth allows any
        // bits, negative values among them.
        Case.Bits = Pick < 3 ? Choices.Below(Ranges[Pick]) : MakeIntegerBits(Choices);
        break;
    }
    case 's':
        // The length "l" demands wide text; without it either kind may be drawn.
        Case.Kind = Case.Length == "l" || Choices.Below(2) == 0 ? EPrintfArg::WideText : EPrintfArg::NarrowText;
        Case.bNullText = Choices.Below(8) == 0;
        Case.Text = Case.bNullText ? std::u16string() : MakeText(Choices, Case.Kind == EPrintfArg::WideText);
        break;
    case 'p':
        Case.Kind = EPrintfArg::Pointer;
        Case.Bits = Choices.Below(4) == 0 ? 0 : MakeIntegerBits(Choices);
        break;
    // Reached by the floating-point conversions, the only ones in MakePrintfCase's list without a
    // case above.
    default:
        Case.Kind = EPrintfArg::Double;
        Case.Double = MakeDouble(Choices);
        break;
    }
}

// A directive of every conversion, flag, width, precision and length that String.h lists (a length
// only where the C library defines it for the conversion), near the limits now and then.
template <typename ChoicesType> FPrintfCase MakePrintfCase(ChoicesType& Choices)
{
    static const char Conversions[] = "diuxXofFeEgGaAscp";
    static const char* const IntegerLengths[] = {"", "hh", "h", "l", "ll", "z", "j", "t"};
    static const char* const Literals[] = {"", "", "", "x", "%%", "[", "] %% "};
    FPrintfCase Case;
    // The bound leaves out the string's terminating zero.
    Case.Conversion = Conversions[Choices.Below(sizeof(Conversions) - 1)];
    const bool bFloat = IsFloatConversion(Case.Conversion);
    for (const char Flag : std::string_view("-+ 0#"))
    {
        // A draw of 6 adds the flag once and 7 adds it twice, so repeated flags are covered; the
        // other six draws add none.
        for (uint64 Repeat = Choices.Below(8); Repeat >= 6; --Repeat)
        {
            Case.Flags += Flag;
        }
    }
    Case.WidthKind = EPrintfCount(Choices.Below(3));
    Case.Width = Case.WidthKind == EPrintfCount::None ? 0 : MakeCount(Choices, Case.WidthKind, false);
    Case.PrecisionKind = EPrintfCount(Choices.Below(3));
    Case.Precision = Case.PrecisionKind == EPrintfCount::None ? 0 : MakeCount(Choices, Case.PrecisionKind, bFloat);
    // A dot without digits means precision 0, so the short form is allowed only for a written 0.
    Case.bBareDot = Case.PrecisionKind == EPrintfCount::Written && Case.Precision == 0 && Choices.Below(2) == 0;
    if (std::string_view("diuxXo").find(Case.Conversion) != std::string_view::npos)
    {
        Case.Length = IntegerLengths[Choices.Below(8)];
    }
    else if (bFloat || Case.Conversion == 's')
    {
        Case.Length = Choices.Below(4) == 0 ? "l" : "";
    }
    // Must follow the choice of conversion and length, since both decide the kind of argument.
    MakeArgument(Choices, Case);
    Case.Before = Literals[Choices.Below(sizeof(Literals) / sizeof(Literals[0]))];
    Case.After = Literals[Choices.Below(sizeof(Literals) / sizeof(Literals[0]))];
    return Case;
}
