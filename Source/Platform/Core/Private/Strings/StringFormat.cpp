// The formatter behind FString::Printf. It runs over the format once into a stack buffer while
// counting; when the result does not fit there, it runs again straight into the final block, so
// the string is always allocated once and at its exact size.
#include "Strings/String.h"

#include "HAL/Memory.h"

#include <cmath>
#include <cstdio>
#include <locale.h>
#include <type_traits>

namespace
{
constexpr int32 MaxWidth = 4096;
constexpr int32 MaxFloatPrecision = 350;

// Collects output up to its capacity and counts all of it.
struct FFormatSink
{
    TCHAR* Buffer = nullptr;
    int64 Capacity = 0;
    int64 Count = 0;

    void Put(TCHAR Character)
    {
        if (Count < Capacity)
        {
            Buffer[Count] = Character;
        }
        ++Count;
    }
    void Repeat(TCHAR Character, int64 Times)
    {
        for (int64 Index = 0; Index < Times; ++Index)
        {
            Put(Character);
        }
    }
    void PutRange(const TCHAR* First, const TCHAR* End)
    {
        for (; First < End; ++First)
        {
            Put(*First);
        }
    }
    void PutAscii(const char* Text, int64 Count)
    {
        for (int64 Index = 0; Index < Count; ++Index)
        {
            Put(static_cast<TCHAR>(static_cast<unsigned char>(Text[Index])));
        }
    }
};

struct FFormatOptions
{
    bool bLeft = false;
    bool bPlus = false;
    bool bSpace = false;
    bool bZero = false;
    bool bAlternate = false;
    bool bHasPrecision = false;
    int32 Width = 0;
    int32 Precision = 0;
    int32 LengthBits = 0; // 0: none, 8: hh, 16: h, 64: l ll z j t L
};

bool IsNumeric(const FFormatArg& Arg)
{
    return Arg.Kind == FFormatArg::EKind::Signed || Arg.Kind == FFormatArg::EKind::Unsigned ||
           Arg.Kind == FFormatArg::EKind::Double;
}

// The argument's value as an int64, saturating; a floating-point value is truncated and NaN is 0.
int64 ToInt64(const FFormatArg& Arg)
{
    switch (Arg.Kind)
    {
    case FFormatArg::EKind::Signed:
        return Arg.SignedValue;
    case FFormatArg::EKind::Unsigned:
        return Arg.UnsignedValue > uint64(INT64_MAX) ? INT64_MAX : static_cast<int64>(Arg.UnsignedValue);
    case FFormatArg::EKind::Double:
        if (!(Arg.DoubleValue == Arg.DoubleValue))
        {
            return 0;
        }
        if (Arg.DoubleValue >= 9223372036854775807.0)
        {
            return INT64_MAX;
        }
        return Arg.DoubleValue <= -9223372036854775808.0 ? INT64_MIN : static_cast<int64>(Arg.DoubleValue);
    default:
        return static_cast<int64>(reinterpret_cast<uintptr_t>(Arg.PointerValue));
    }
}

double ToDouble(const FFormatArg& Arg)
{
    switch (Arg.Kind)
    {
    case FFormatArg::EKind::Signed:
        return static_cast<double>(Arg.SignedValue);
    case FFormatArg::EKind::Unsigned:
        return static_cast<double>(Arg.UnsignedValue);
    default:
        return Arg.DoubleValue;
    }
}

// The argument's bits as the conversion sees them under the C promotion rules: the value is cut
// to the width the length modifier names, then sign- or zero-extended.
uint64 IntegerBits(const FFormatArg& Arg, int32 LengthBits, bool bSigned)
{
    uint64 Raw;
    int32 ArgBits = 64;
    if (Arg.Kind == FFormatArg::EKind::Double)
    {
        const double Value = Arg.DoubleValue;
        if (bSigned || Value < 0.0)
        {
            Raw = static_cast<uint64>(ToInt64(Arg));
        }
        else
        {
            Raw = !(Value == Value) ? 0 : (Value >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64>(Value));
        }
    }
    else if (Arg.Kind == FFormatArg::EKind::Signed || Arg.Kind == FFormatArg::EKind::Unsigned)
    {
        Raw = Arg.UnsignedValue;
        ArgBits = Arg.Bits;
    }
    else
    {
        Raw = static_cast<uint64>(reinterpret_cast<uintptr_t>(Arg.PointerValue));
    }
    const int32 Bits = LengthBits != 0 ? LengthBits : (ArgBits > 32 ? 64 : 32);
    if (Bits < 64)
    {
        const uint64 Mask = (uint64(1) << Bits) - 1;
        Raw &= Mask;
        if (bSigned && (Raw >> (Bits - 1)) != 0)
        {
            Raw |= ~Mask;
        }
    }
    return Raw;
}

// Writes Body with the sign or radix Prefix, padded to the width: zeros go between the prefix and
// the body, spaces outside both.
void PutPadded(FFormatSink& Sink, const FFormatOptions& Options, const char* Prefix, int32 PrefixLen,
               int32 LeadingZeros, const char* Body, int32 BodyLen, bool bZeroPad)
{
    const int64 Content = int64(PrefixLen) + LeadingZeros + BodyLen;
    const int64 Padding = Options.Width > Content ? Options.Width - Content : 0;
    if (!Options.bLeft && !bZeroPad)
    {
        Sink.Repeat(u' ', Padding);
    }
    Sink.PutAscii(Prefix, PrefixLen);
    if (!Options.bLeft && bZeroPad)
    {
        Sink.Repeat(u'0', Padding);
    }
    Sink.Repeat(u'0', LeadingZeros);
    Sink.PutAscii(Body, BodyLen);
    if (Options.bLeft)
    {
        Sink.Repeat(u' ', Padding);
    }
}

void FormatInteger(FFormatSink& Sink, const FFormatOptions& Options, TCHAR Conversion, uint64 Bits)
{
    const bool bSigned = Conversion == u'd' || Conversion == u'i';
    const bool bNegative = bSigned && static_cast<int64>(Bits) < 0;
    uint64 Magnitude = bNegative ? uint64(0) - Bits : Bits;
    const uint32 Base = (Conversion == u'x' || Conversion == u'X') ? 16 : (Conversion == u'o' ? 8 : 10);
    const char* Digits = Conversion == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";

    char Buffer[24];
    int32 Start = sizeof(Buffer);
    while (Magnitude != 0)
    {
        Buffer[--Start] = Digits[Magnitude % Base];
        Magnitude /= Base;
    }
    const int32 DigitCount = static_cast<int32>(sizeof(Buffer)) - Start;

    // No precision means at least one digit; a precision of 0 prints nothing for 0.
    const int32 MinDigits = Options.bHasPrecision ? Options.Precision : 1;
    int32 LeadingZeros = MinDigits > DigitCount ? MinDigits - DigitCount : 0;
    if (Conversion == u'o' && Options.bAlternate && LeadingZeros == 0 && (DigitCount == 0 || Buffer[Start] != '0'))
    {
        LeadingZeros = 1;
    }

    char Prefix[2];
    int32 PrefixLen = 0;
    if (bNegative)
    {
        Prefix[PrefixLen++] = '-';
    }
    else if (bSigned && Options.bPlus)
    {
        Prefix[PrefixLen++] = '+';
    }
    else if (bSigned && Options.bSpace)
    {
        Prefix[PrefixLen++] = ' ';
    }
    else if (Base == 16 && Options.bAlternate && Bits != 0)
    {
        Prefix[PrefixLen++] = '0';
        Prefix[PrefixLen++] = Conversion == u'X' ? 'X' : 'x';
    }
    PutPadded(Sink, Options, Prefix, PrefixLen, LeadingZeros, Buffer + Start, DigitCount,
              Options.bZero && !Options.bHasPrecision);
}

void FormatFloat(FFormatSink& Sink, const FFormatOptions& Options, TCHAR Conversion, double Value)
{
    // Numbers only go through the C library; width and padding are ours so nothing can overflow.
    char Format[16];
    int32 FormatLen = 0;
    Format[FormatLen++] = '%';
    if (Options.bPlus)
    {
        Format[FormatLen++] = '+';
    }
    if (Options.bSpace)
    {
        Format[FormatLen++] = ' ';
    }
    if (Options.bAlternate)
    {
        Format[FormatLen++] = '#';
    }
    if (Options.bHasPrecision)
    {
        Format[FormatLen++] = '.';
        Format[FormatLen++] = '*';
    }
    Format[FormatLen++] = static_cast<char>(Conversion);
    Format[FormatLen] = 0;

    char Buffer[768];
    const int32 Precision = Options.Precision < MaxFloatPrecision ? Options.Precision : MaxFloatPrecision;
    // Engine text always uses a decimal point, whatever locale the process has set: the C locale is
    // switched in for this thread only.
    static const locale_t CLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const locale_t Previous = CLocale ? uselocale(CLocale) : locale_t(0);
    const int Written = Options.bHasPrecision ? std::snprintf(Buffer, sizeof(Buffer), Format, Precision, Value)
                                              : std::snprintf(Buffer, sizeof(Buffer), Format, Value);
    if (CLocale)
    {
        uselocale(Previous);
    }
    int32 BodyLen = Written < 0 ? 0 : (Written >= int(sizeof(Buffer)) ? int(sizeof(Buffer)) - 1 : Written);

    int32 PrefixLen = 0;
    if (BodyLen > 0 && (Buffer[0] == '-' || Buffer[0] == '+' || Buffer[0] == ' '))
    {
        PrefixLen = 1;
    }
    if ((Conversion == u'a' || Conversion == u'A') && BodyLen >= PrefixLen + 2)
    {
        PrefixLen += 2;
    }
    const bool bZeroPad = Options.bZero && std::isfinite(Value);
    PutPadded(Sink, Options, Buffer, PrefixLen, 0, Buffer + PrefixLen, BodyLen - PrefixLen, bZeroPad);
}

void PutTextPadded(FFormatSink& Sink, const FFormatOptions& Options, int64 Count)
{
    if (Options.Width > Count)
    {
        Sink.Repeat(u' ', Options.Width - Count);
    }
}

// The text's code units up to the precision, padded to the width; narrow text is read as ASCII.
template <typename CharType> void FormatText(FFormatSink& Sink, const FFormatOptions& Options, const CharType* Text)
{
    const int32 Limit = Options.bHasPrecision ? Options.Precision : 0x7fffffff;
    int32 Count = 0;
    while (Count < Limit && Text[Count])
    {
        ++Count;
    }
    if (!Options.bLeft)
    {
        PutTextPadded(Sink, Options, Count);
    }
    if constexpr (std::is_same_v<CharType, TCHAR>)
    {
        Sink.PutRange(Text, Text + Count);
    }
    else
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            const unsigned char Byte = static_cast<unsigned char>(Text[Index]);
            Sink.Put(Byte < 0x80 ? TCHAR(Byte) : TCHAR(0xFFFD));
        }
    }
    if (Options.bLeft)
    {
        PutTextPadded(Sink, Options, Count);
    }
}

void FormatCharacter(FFormatSink& Sink, const FFormatOptions& Options, uint64 CodePoint)
{
    TCHAR Units[2];
    int32 Count = 1;
    if (CodePoint <= 0xFFFF)
    {
        Units[0] = static_cast<TCHAR>(CodePoint);
    }
    else if (CodePoint <= 0x10FFFF)
    {
        Units[0] = static_cast<TCHAR>(0xD800 + ((CodePoint - 0x10000) >> 10));
        Units[1] = static_cast<TCHAR>(0xDC00 + ((CodePoint - 0x10000) & 0x3FF));
        Count = 2;
    }
    else
    {
        Units[0] = 0xFFFD;
    }
    if (!Options.bLeft)
    {
        PutTextPadded(Sink, Options, Count);
    }
    Sink.PutRange(Units, Units + Count);
    if (Options.bLeft)
    {
        PutTextPadded(Sink, Options, Count);
    }
}

void FormatPointer(FFormatSink& Sink, const FFormatOptions& Options, uint64 Address)
{
    char Buffer[16];
    int32 Start = sizeof(Buffer);
    do
    {
        Buffer[--Start] = "0123456789abcdef"[Address & 15];
        Address >>= 4;
    } while (Address != 0);
    FFormatOptions Padding = Options;
    Padding.bZero = false;
    PutPadded(Sink, Padding, "0x", 2, 0, Buffer + Start, static_cast<int32>(sizeof(Buffer)) - Start, false);
}

// One "%..." directive as read from the format.
struct FDirective
{
    FFormatOptions Options;
    TCHAR Conversion = 0; // 0 when the format ends first or a '*' finds no number
    int32 StarArgs = 0;   // arguments the '*' fields used
    const TCHAR* End = nullptr;
};

int32 ReadDecimal(const TCHAR*& Cursor)
{
    int32 Value = 0;
    while (FChar::IsDigit(*Cursor))
    {
        Value = Value * 10 + (*Cursor - u'0');
        Value = Value > MaxWidth ? MaxWidth : Value;
        ++Cursor;
    }
    return Value;
}

// Reads a width or precision, written or given by '*', as a value clamped to +-MaxWidth; false when a
// '*' finds no numeric argument.
bool ReadCount(const TCHAR*& Cursor, const FFormatArg* Args, int32 NumArgs, FDirective& Directive, int64& Value)
{
    if (*Cursor != u'*')
    {
        Value = ReadDecimal(Cursor);
        return true;
    }
    ++Cursor;
    if (Directive.StarArgs >= NumArgs || !IsNumeric(Args[Directive.StarArgs]))
    {
        return false;
    }
    const int64 Given = ToInt64(Args[Directive.StarArgs++]);
    Value = Given > MaxWidth ? MaxWidth : (Given < -MaxWidth ? -MaxWidth : Given);
    return true;
}

int32 ReadLengthBits(const TCHAR*& Cursor)
{
    switch (*Cursor)
    {
    case u'h':
        if (Cursor[1] == u'h')
        {
            Cursor += 2;
            return 8;
        }
        ++Cursor;
        return 16;
    case u'l':
        Cursor += Cursor[1] == u'l' ? 2 : 1;
        return 64;
    case u'z':
    case u'j':
    case u't':
    case u'L':
        ++Cursor;
        return 64;
    default:
        return 0;
    }
}

// Reads the directive that starts at the '%' of Start; Args are those not used by earlier directives.
FDirective ReadDirective(const TCHAR* Start, const FFormatArg* Args, int32 NumArgs)
{
    FDirective Directive;
    FFormatOptions& Options = Directive.Options;
    const TCHAR* Cursor = Start + 1;
    for (;; ++Cursor)
    {
        bool* const Flag = *Cursor == u'-'   ? &Options.bLeft
                           : *Cursor == u'+' ? &Options.bPlus
                           : *Cursor == u' ' ? &Options.bSpace
                           : *Cursor == u'0' ? &Options.bZero
                           : *Cursor == u'#' ? &Options.bAlternate
                                             : nullptr;
        if (!Flag)
        {
            break;
        }
        *Flag = true;
    }
    int64 Width = 0;
    bool bValid = ReadCount(Cursor, Args, NumArgs, Directive, Width);
    Options.bLeft |= Width < 0;
    Options.Width = static_cast<int32>(Width < 0 ? -Width : Width);
    if (bValid && *Cursor == u'.')
    {
        ++Cursor;
        int64 Precision = 0;
        bValid = ReadCount(Cursor, Args, NumArgs, Directive, Precision);
        // A negative precision counts as none.
        Options.bHasPrecision = Precision >= 0;
        Options.Precision = static_cast<int32>(Precision < 0 ? 0 : Precision);
    }
    if (bValid)
    {
        Options.LengthBits = ReadLengthBits(Cursor);
        Directive.Conversion = *Cursor;
        Cursor += Directive.Conversion != 0 ? 1 : 0;
    }
    Directive.End = Cursor;
    return Directive;
}

bool IsConversion(TCHAR Conversion)
{
    return Conversion != 0 && FCString::Strchr(u"diuxXofFeEgGaAscp", Conversion);
}

// Formats one argument; false when its kind does not suit the conversion.
bool FormatConversion(FFormatSink& Sink, const FFormatOptions& Options, TCHAR Conversion, const FFormatArg& Arg)
{
    const bool bText = Arg.Kind == FFormatArg::EKind::WideText || Arg.Kind == FFormatArg::EKind::NarrowText;
    switch (Conversion)
    {
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'o':
        if (bText)
        {
            return false;
        }
        FormatInteger(Sink, Options, Conversion,
                      IntegerBits(Arg, Options.LengthBits, Conversion == u'd' || Conversion == u'i'));
        return true;
    case u's':
        if (Arg.Kind == FFormatArg::EKind::WideText)
        {
            FormatText(Sink, Options, Arg.WideText ? Arg.WideText : TEXT("(null)"));
        }
        else if (Arg.Kind == FFormatArg::EKind::NarrowText)
        {
            FormatText(Sink, Options, Arg.NarrowText ? Arg.NarrowText : "(null)");
        }
        else if (Arg.Kind == FFormatArg::EKind::Pointer && !Arg.PointerValue)
        {
            FormatText(Sink, Options, TEXT("(null)"));
        }
        else
        {
            return false;
        }
        return true;
    case u'c':
        if (Arg.Kind != FFormatArg::EKind::Signed && Arg.Kind != FFormatArg::EKind::Unsigned)
        {
            return false;
        }
        FormatCharacter(Sink, Options, IntegerBits(Arg, Options.LengthBits, false));
        return true;
    case u'p':
        if (Arg.Kind == FFormatArg::EKind::Double)
        {
            return false;
        }
        FormatPointer(Sink, Options, IntegerBits(Arg, 64, false));
        return true;
    default: // the floating-point conversions
        if (!IsNumeric(Arg))
        {
            return false;
        }
        FormatFloat(Sink, Options, Conversion, ToDouble(Arg));
        return true;
    }
}

// Writes the text up to the next directive, "%%" as '%'; answers the directive's '%' or the terminator.
const TCHAR* PutLiteral(FFormatSink& Sink, const TCHAR* Cursor)
{
    for (;;)
    {
        const TCHAR* const Run = Cursor;
        while (*Cursor && *Cursor != u'%')
        {
            ++Cursor;
        }
        Sink.PutRange(Run, Cursor);
        if (Cursor[0] != u'%' || Cursor[1] != u'%')
        {
            return Cursor;
        }
        Sink.Put(u'%');
        Cursor += 2;
    }
}

// A directive that cannot be formatted is written as it stands. A known conversion with an argument
// uses that argument (and its '*' ones) up even when the kind is wrong, so later ones stay in place;
// any other gives its '*' arguments back.
void WriteFormatted(FFormatSink& Sink, const TCHAR* Format, const FFormatArg* Args, int32 NumArgs)
{
    int32 Used = 0;
    const TCHAR* Cursor = PutLiteral(Sink, Format ? Format : TEXT(""));
    while (*Cursor)
    {
        const FDirective Directive = ReadDirective(Cursor, Args + Used, NumArgs - Used);
        const int32 ArgIndex = Used + Directive.StarArgs;
        const bool bUsesArg = ArgIndex < NumArgs && IsConversion(Directive.Conversion);
        if (!bUsesArg || !FormatConversion(Sink, Directive.Options, Directive.Conversion, Args[ArgIndex]))
        {
            Sink.PutRange(Cursor, Directive.End);
        }
        Used = bUsesArg ? ArgIndex + 1 : Used;
        Cursor = PutLiteral(Sink, Directive.End);
    }
}
} // namespace

FString FString::PrintfImpl(const TCHAR* Format, const FFormatArg* Args, int32 NumArgs)
{
    FString Result;
    Result.AppendfImpl(Format, Args, NumArgs);
    return Result;
}

FString& FString::AppendfImpl(const TCHAR* FormatText, const FFormatArg* Args, int32 NumArgs)
{
    TCHAR Stack[512];
    FFormatSink Sink;
    Sink.Buffer = Stack;
    Sink.Capacity = sizeof(Stack) / sizeof(Stack[0]);
    WriteFormatted(Sink, FormatText, Args, NumArgs);
    const int64 Count = Sink.Count;
    checkf(Count <= 0x7ffffffe - int64(Length), "Printf result of %lld code units is too long",
           static_cast<long long>(Count));
    if (Count == 0)
    {
        return *this;
    }
    if (Count <= Sink.Capacity)
    {
        Grow(Length + static_cast<int32>(Count), false);
        FMemory::Memcpy(Data + Length, Stack, SIZE_T(Count) * sizeof(TCHAR));
    }
    else
    {
        // A fresh block, because the format or a "%s" may point into the text we would overwrite.
        const int32 NewCapacity = Length + static_cast<int32>(Count) + 1;
        TCHAR* Block = static_cast<TCHAR*>(FMemory::Malloc(SIZE_T(NewCapacity) * sizeof(TCHAR)));
        FMemory::Memcpy(Block, Data, SIZE_T(Length) * sizeof(TCHAR));
        FFormatSink Final;
        Final.Buffer = Block + Length;
        Final.Capacity = Count;
        WriteFormatted(Final, FormatText, Args, NumArgs);
        FMemory::Free(Data);
        Data = Block;
        Capacity = NewCapacity;
    }
    Length += static_cast<int32>(Count);
    Data[Length] = 0;
    return *this;
}
