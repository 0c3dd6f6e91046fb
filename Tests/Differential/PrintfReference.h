// Printf compared with the C library's snprintf in the C locale. A generated case is one directive
// with one argument (and a '*' width or precision when it says so) between literal texts; the
// reference formats what the case becomes after the documented differences below have been applied.
//
//   const FPrintfCase Case = MakePrintfCase(Choices);
//   if (FormatOurs(Case) != FormatReference(Case).Text) ... // a fault, or an undocumented difference
#pragma once

#include "Differential/DifferentialSupport.h"
#include "Strings/String.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

enum class EPrintfArg : uint8
{
    Int32,
    UInt32,
    Int64,
    UInt64,
    Double,
    NarrowText, // Text holds the bytes, one per code unit
    WideText,
    Pointer,
};

enum class EPrintfCount : uint8
{
    None,
    Written,
    Star, // passed as an int argument before the value
};

struct FPrintfCase
{
    std::string Before; // literal texts around the directive
    std::string After;
    std::string Flags;
    EPrintfCount WidthKind = EPrintfCount::None;
    int64 Width = 0;
    EPrintfCount PrecisionKind = EPrintfCount::None;
    int64 Precision = 0;
    bool bBareDot = false; // a written precision of 0 spelt "." alone
    std::string Length;
    char Conversion = 'd';
    EPrintfArg Kind = EPrintfArg::Int32;
    uint64 Bits = 0; // integer and pointer arguments
    double Double = 0.0;
    bool bNullText = false;
    std::u16string Text;
};

inline std::string FormatOf(const FPrintfCase& Case)
{
    std::string Format = Case.Before + "%" + Case.Flags;
    if (Case.WidthKind != EPrintfCount::None)
    {
        Format += Case.WidthKind == EPrintfCount::Star ? std::string("*") : std::to_string(Case.Width);
    }
    if (Case.PrecisionKind != EPrintfCount::None)
    {
        Format += Case.PrecisionKind == EPrintfCount::Star ? std::string(".*")
                  : Case.bBareDot                          ? std::string(".")
                                                           : "." + std::to_string(Case.Precision);
    }
    return Format + Case.Length + Case.Conversion + Case.After;
}

inline std::string DescribeCase(const FPrintfCase& Case)
{
    std::string Text = "format \"" + FormatOf(Case) + "\"";
    if (Case.WidthKind == EPrintfCount::Star)
    {
        Text += " width " + std::to_string(Case.Width);
    }
    if (Case.PrecisionKind == EPrintfCount::Star)
    {
        Text += " precision " + std::to_string(Case.Precision);
    }
    char Value[64];
    std::snprintf(Value, sizeof(Value), " bits 0x%llx double %a", static_cast<unsigned long long>(Case.Bits),
                  Case.Double);
    Text += Value;
    if (Case.Kind == EPrintfArg::NarrowText || Case.Kind == EPrintfArg::WideText)
    {
        Text += Case.bNullText ? " text null" : " text of " + std::to_string(Case.Text.size()) + " units";
    }
    return Text;
}

// Calls Call with the case's '*' arguments and then Value.
template <typename CallType, typename ValueType>
int64 WithStars(const FPrintfCase& Case, CallType& Call, ValueType Value)
{
    const int Width = static_cast<int>(Case.Width);
    const int Precision = static_cast<int>(Case.Precision);
    const bool bStarWidth = Case.WidthKind == EPrintfCount::Star;
    const bool bStarPrecision = Case.PrecisionKind == EPrintfCount::Star;
    if (bStarWidth && bStarPrecision)
    {
        return Call(Width, Precision, Value);
    }
    if (bStarWidth)
    {
        return Call(Width, Value);
    }
    return bStarPrecision ? Call(Precision, Value) : Call(Value);
}

// Calls Call with the case's arguments, typed as the C library reads them for the conversion.
template <typename CallType> int64 WithArguments(const FPrintfCase& Case, CallType&& Call)
{
    const std::string Narrow(Case.Text.begin(), Case.Text.end());
    switch (Case.Kind)
    {
    case EPrintfArg::Int32:
        return WithStars(Case, Call, static_cast<int32>(Case.Bits));
    case EPrintfArg::UInt32:
        return WithStars(Case, Call, static_cast<uint32>(Case.Bits));
    case EPrintfArg::Int64:
        return WithStars(Case, Call, static_cast<long long>(Case.Bits));
    case EPrintfArg::UInt64:
        return WithStars(Case, Call, static_cast<unsigned long long>(Case.Bits));
    case EPrintfArg::Double:
        return WithStars(Case, Call, Case.Double);
    case EPrintfArg::NarrowText:
        return WithStars(Case, Call, Case.bNullText ? static_cast<const char*>(nullptr) : Narrow.c_str());
    case EPrintfArg::WideText:
        return WithStars(Case, Call, Case.bNullText ? static_cast<const TCHAR*>(nullptr) : Case.Text.c_str());
    default:
        return WithStars(Case, Call, reinterpret_cast<const void*>(static_cast<uintptr_t>(Case.Bits)));
    }
}

inline std::u16string FormatOurs(const FPrintfCase& Case)
{
    const std::u16string Format = WidenBytes(FormatOf(Case));
    FString Result;
    WithArguments(Case, [&](auto... Args) {
        Result = FString::Printf(Format.c_str(), Args...);
        return int64(0);
    });
    return std::u16string(*Result, size_t(Result.Len()));
}

// What the reference is given, and the code units that stand for its placeholder bytes in its output.
struct FReferenceCall
{
    FPrintfCase Case;
    std::u16string Substitutes;
};

// A byte no generated literal or text holds; each one in the reference's output is replaced, in order,
// by the next substitute.
constexpr char16_t Placeholder = 0x01;

inline void PutPlaceholder(FReferenceCall& Call, std::u16string& Text, char16_t Unit)
{
    Text += Placeholder;
    Call.Substitutes += Unit;
}

inline bool IsFloatConversion(char Conversion)
{
    return std::string_view("fFeEgGaA").find(Conversion) != std::string_view::npos;
}

struct FPrintfDifference
{
    const char* Sentence; // of the Printf comment in String.h
    bool (*Applies)(const FPrintfCase& Case);
    void (*Adjust)(FReferenceCall& Call);
};

// Every documented way in which Printf differs from the C library, each applied to what the reference
// is given, in this order.
inline const FPrintfDifference PrintfDifferences[] = {
    {"Widths and precisions are limited to 4096 (floating point to 350)",
     [](const FPrintfCase& Case) {
         const int64 PrecisionLimit = IsFloatConversion(Case.Conversion) ? 350 : 4096;
         return Case.Width > 4096 || Case.Width < -4096 || Case.Precision > PrecisionLimit;
     },
     [](FReferenceCall& Call) {
         FPrintfCase& Case = Call.Case;
         const int64 PrecisionLimit = IsFloatConversion(Case.Conversion) ? 350 : 4096;
         Case.Width = Case.Width > 4096 ? 4096 : (Case.Width < -4096 ? -4096 : Case.Width);
         Case.Precision = Case.Precision > PrecisionLimit ? PrecisionLimit : Case.Precision;
     }},
    {"\"%p\" ...: of the flags only '-' and of the precision nothing applies to it",
     [](const FPrintfCase& Case) {
         return Case.Conversion == 'p' &&
                (Case.Flags.find_first_not_of('-') != std::string::npos || Case.PrecisionKind != EPrintfCount::None);
     },
     [](FReferenceCall& Call) {
         Call.Case.Flags = Call.Case.Flags.find('-') != std::string::npos ? "-" : "";
         Call.Case.PrecisionKind = EPrintfCount::None;
     }},
    {"\"%p\" prints 0x and hex digits, null as 0x0",
     [](const FPrintfCase& Case) { return Case.Conversion == 'p' && Case.Bits == 0; },
     [](FReferenceCall& Call) {
         Call.Case.Conversion = 's';
         Call.Case.Kind = EPrintfArg::NarrowText;
         Call.Case.Text = u"0x0";
     }},
    {"\"%s\" ...: null prints \"(null)\", cut by the precision like any text",
     [](const FPrintfCase& Case) { return Case.Conversion == 's' && Case.bNullText; },
     [](FReferenceCall& Call) {
         Call.Case.bNullText = false;
         Call.Case.Text = u"(null)";
     }},
    {"\"%s\" takes ... a const char* read as ASCII, each other byte printing U+FFFD",
     [](const FPrintfCase& Case) {
         bool bNonAscii = false;
         for (const char16_t Unit : Case.Text)
         {
             bNonAscii |= Unit >= 0x80;
         }
         return Case.Conversion == 's' && Case.Kind == EPrintfArg::NarrowText && !Case.bNullText && bNonAscii;
     },
     [](FReferenceCall& Call) {
         std::u16string Text;
         for (const char16_t Unit : Call.Case.Text)
         {
             if (Unit < 0x80)
             {
                 Text += Unit;
             }
             else
             {
                 PutPlaceholder(Call, Text, 0xFFFD);
             }
         }
         Call.Case.Text = Text;
     }},
    {"\"%c\" takes a code point (one above U+10FFFF prints U+FFFD) and pads by code units",
     [](const FPrintfCase& Case) { return Case.Conversion == 'c' && static_cast<uint32>(Case.Bits) > 0xFF; },
     [](FReferenceCall& Call) {
         FPrintfCase& Case = Call.Case;
         const uint32 CodePoint = static_cast<uint32>(Case.Bits);
         std::u16string Text;
         if (CodePoint > 0x10FFFF)
         {
             PutPlaceholder(Call, Text, 0xFFFD);
         }
         else if (CodePoint > 0xFFFF)
         {
             PutPlaceholder(Call, Text, char16_t(0xD800 + ((CodePoint - 0x10000) >> 10)));
             PutPlaceholder(Call, Text, char16_t(0xDC00 + ((CodePoint - 0x10000) & 0x3FF)));
         }
         else
         {
             PutPlaceholder(Call, Text, char16_t(CodePoint));
         }
         Case.Conversion = 's';
         Case.Kind = EPrintfArg::NarrowText;
         Case.Text = Text;
         Case.PrecisionKind = EPrintfCount::None;
     }},
};

struct FReferenceOutput
{
    std::u16string Text;
    uint32 AppliedDifferences = 0; // bit N: PrintfDifferences[N]
};

constexpr uint32 AllPrintfDifferences = (1u << (sizeof(PrintfDifferences) / sizeof(PrintfDifferences[0]))) - 1;

// The reference's output for the case, with the documented differences in Enabled applied first.
inline FReferenceOutput FormatReference(const FPrintfCase& Case, uint32 Enabled = AllPrintfDifferences)
{
    FReferenceOutput Output;
    FReferenceCall Call{Case, {}};
    for (uint32 Index = 0; Index < sizeof(PrintfDifferences) / sizeof(PrintfDifferences[0]); ++Index)
    {
        if ((Enabled >> Index & 1) != 0 && PrintfDifferences[Index].Applies(Call.Case))
        {
            PrintfDifferences[Index].Adjust(Call);
            Output.AppliedDifferences |= 1u << Index;
        }
    }
    // The C library has no UTF-16 text: it is given bytes, and placeholders for the units above 0xFF.
    if (Call.Case.Kind == EPrintfArg::WideText)
    {
        std::u16string Text;
        for (const char16_t Unit : Call.Case.Text)
        {
            if (Unit <= 0xFF)
            {
                Text += Unit;
            }
            else
            {
                PutPlaceholder(Call, Text, Unit);
            }
        }
        Call.Case.Text = Text;
        Call.Case.Kind = EPrintfArg::NarrowText;
        Call.Case.Length.clear();
    }
    char Buffer[16384];
    const std::string Format = FormatOf(Call.Case);
    const int64 Written = WithArguments(
        Call.Case, [&](auto... Args) { return int64(std::snprintf(Buffer, sizeof(Buffer), Format.c_str(), Args...)); });
    if (Written < 0 || Written >= int64(sizeof(Buffer)))
    {
        Output.Text = u"<the C library failed>";
        return Output;
    }
    Output.Text = WidenBytes(std::string(Buffer, size_t(Written)));
    size_t Next = 0;
    for (char16_t& Unit : Output.Text)
    {
        if (Unit == Placeholder && Next < Call.Substitutes.size())
        {
            Unit = Call.Substitutes[Next++];
        }
    }
    return Output;
}

template <typename ChoicesType> int64 MakeCount(ChoicesType& Choices, EPrintfCount Kind, bool bFloat)
{
    static const int64 Large[] = {4095, 4096, 4097, 10000, 0x7fffffff, 99999999999};
    int64 Value = int64(Choices.Below(8) == 0 ? Large[Choices.Below(Kind == EPrintfCount::Star ? 5 : 6)]
                                              : Choices.Below(bFloat && Choices.Below(4) == 0 ? 400 : 30));
    if (Kind == EPrintfCount::Star && Choices.Below(4) == 0)
    {
        Value = Value == 0x7fffffff ? -0x7fffffff - 1 : -Value;
    }
    return Value;
}

template <typename ChoicesType> uint64 MakeIntegerBits(ChoicesType& Choices)
{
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
    const uint64 Bits = Choices.Bits() >> Choices.Below(64);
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
        std::memcpy(&Value, &Bits, sizeof(Value));
        return Value;
    }
    case 2: // halfway cases of the shorter precisions
        return (double(int64(Choices.Below(20001)) - 10000) + 0.5) / double(uint64(1) << Choices.Below(12));
    case 3:
        return double(int64(Choices.Below(2000001)) - 1000000) / std::pow(10.0, double(Choices.Below(12)));
    default:
        return std::ldexp(double(Choices.Bits() >> 11), int(Choices.Below(2200)) - 1100);
    }
}

template <typename ChoicesType> std::u16string MakeText(ChoicesType& Choices, bool bWide)
{
    static const char16_t WideUnits[] = {0xE9, 0x4E2D, 0xD83D, 0xDE00, 0xD800, 0xDFFF, 0xFFFD, 0xFFFF};
    std::u16string Text;
    const uint64 Count = Choices.Below(8) == 0 ? Choices.Below(5000) : Choices.Below(12);
    for (uint64 Index = 0; Index < Count; ++Index)
    {
        const uint64 Pick = Choices.Below(8);
        Text += Pick < 6 ? char16_t(' ' + Choices.Below(95))
                         : (bWide ? WideUnits[Choices.Below(8)] : char16_t(0x80 + Choices.Below(128)));
    }
    return Text;
}

template <typename ChoicesType> void MakeArgument(ChoicesType& Choices, FPrintfCase& Case)
{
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
        Case.Bits = Pick < 3 ? Choices.Below(Ranges[Pick]) : MakeIntegerBits(Choices);
        break;
    }
    case 's':
        Case.Kind = Case.Length == "l" || Choices.Below(2) == 0 ? EPrintfArg::WideText : EPrintfArg::NarrowText;
        Case.bNullText = Choices.Below(8) == 0;
        Case.Text = Case.bNullText ? std::u16string() : MakeText(Choices, Case.Kind == EPrintfArg::WideText);
        break;
    case 'p':
        Case.Kind = EPrintfArg::Pointer;
        Case.Bits = Choices.Below(4) == 0 ? 0 : MakeIntegerBits(Choices);
        break;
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
    Case.Conversion = Conversions[Choices.Below(sizeof(Conversions) - 1)];
    const bool bFloat = IsFloatConversion(Case.Conversion);
    for (const char Flag : std::string_view("-+ 0#"))
    {
        for (uint64 Repeat = Choices.Below(8); Repeat >= 6; --Repeat)
        {
            Case.Flags += Flag;
        }
    }
    Case.WidthKind = EPrintfCount(Choices.Below(3));
    Case.Width = Case.WidthKind == EPrintfCount::None ? 0 : MakeCount(Choices, Case.WidthKind, false);
    Case.PrecisionKind = EPrintfCount(Choices.Below(3));
    Case.Precision = Case.PrecisionKind == EPrintfCount::None ? 0 : MakeCount(Choices, Case.PrecisionKind, bFloat);
    Case.bBareDot = Case.PrecisionKind == EPrintfCount::Written && Case.Precision == 0 && Choices.Below(2) == 0;
    if (std::string_view("diuxXo").find(Case.Conversion) != std::string_view::npos)
    {
        Case.Length = IntegerLengths[Choices.Below(8)];
    }
    else if (bFloat || Case.Conversion == 's')
    {
        Case.Length = Choices.Below(4) == 0 ? "l" : "";
    }
    MakeArgument(Choices, Case);
    Case.Before = Literals[Choices.Below(sizeof(Literals) / sizeof(Literals[0]))];
    Case.After = Literals[Choices.Below(sizeof(Literals) / sizeof(Literals[0]))];
    return Case;
}
