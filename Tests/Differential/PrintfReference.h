// Printf compared with the C library's snprintf in the C locale. A generated case is one directive
// with one argument (and a '*' width or precision when it says so) between literal texts; the
// reference formats what the case becomes after the documented differences below have been applied.
//
//   const FPrintfCase Case = MakePrintfCase(Choices);           // PrintfCaseGenerator.h
//   if (FormatOurs(Case) != FormatReference(Case).Text) ... // a fault, or an undocumented difference
#pragma once

#include "Differential/DifferentialSupport.h"
#include "Strings/String.h"

#include <cstdint>
#include <cstdio>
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

// Replaces each unit of the text argument above Highest by a placeholder that stands for Substitute(Unit).
inline void PutPlaceholders(FReferenceCall& Call, char16_t Highest, char16_t (*Substitute)(char16_t Unit))
{
    std::u16string Text;
    for (const char16_t Unit : Call.Case.Text)
    {
        Text += Unit <= Highest ? Unit : Placeholder;
        Call.Substitutes += Unit <= Highest ? std::u16string() : std::u16string(1, Substitute(Unit));
    }
    Call.Case.Text = Text;
}

inline char16_t SameUnit(char16_t Unit)
{
    return Unit;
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
     [](FReferenceCall& Call) { PutPlaceholders(Call, 0x7F, [](char16_t) { return char16_t(0xFFFD); }); }},
    {"\"%c\" takes a code point (one above U+10FFFF prints U+FFFD) and pads by code units",
     [](const FPrintfCase& Case) { return Case.Conversion == 'c' && static_cast<uint32>(Case.Bits) > 0xFF; },
     [](FReferenceCall& Call) {
         FPrintfCase& Case = Call.Case;
         const uint32 CodePoint = static_cast<uint32>(Case.Bits);
         Case.Text = CodePoint > 0x10FFFF ? std::u16string(1, 0xFFFD)
                     : CodePoint > 0xFFFF ? std::u16string{char16_t(0xD800 + ((CodePoint - 0x10000) >> 10)),
                                                           char16_t(0xDC00 + ((CodePoint - 0x10000) & 0x3FF))}
                                          : std::u16string(1, char16_t(CodePoint));
         Case.Conversion = 's';
         Case.Kind = EPrintfArg::NarrowText;
         PutPlaceholders(Call, 0, SameUnit);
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
        PutPlaceholders(Call, 0xFF, SameUnit);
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
