/*
 * Builds JSON text by appending to one string, with a single flag that says whether the next value
 * needs a comma. Opening a container or writing a key clears the flag; a finished value or a
 * closed container sets it, so nesting needs no stack. Nothing checks that the calls are paired.
 */
#include "JsonWriter.h"

#include <cmath>

namespace
{
void AppendEscaped(FString& Text, const FString& Value)
{
    static constexpr TCHAR HexDigits[] = u"0123456789abcdef";
    // By length, not up to a terminator: a 0 inside the text is escaped like any control character.
    for (int32 Index = 0; Index < Value.Len(); ++Index)
    {
        const TCHAR Character = Value[Index];
        switch (Character)
        {
        case TEXT('"'):
            Text += TEXT("\\\"");
            break;
        case TEXT('\\'):
            Text += TEXT("\\\\");
            break;
        case TEXT('\n'):
            Text += TEXT("\\n");
            break;
        case TEXT('\r'):
            Text += TEXT("\\r");
            break;
        case TEXT('\t'):
            Text += TEXT("\\t");
            break;
        default:
            if (Character < 0x20)
            {
                Text += TEXT("\\u00");
                // Two hex digits are enough below 0x20: character 0x1F ends as 1 and f after the
                // 00.
                Text += HexDigits[Character >> 4];
                Text += HexDigits[Character & 0xF];
            }
            else
            {
                // Lone surrogates pass here and become U+FFFD in the UTF-8 conversion.
                Text += Character;
            }
        }
    }
}
} // namespace

// Runs before a value, a container or a key. In {"a":1,"b":2} the comma comes from the key b, and
// the 2 gets none because Key cleared the flag.
void FJsonWriter::BeforeValue()
{
    if (bAfterValue)
    {
        Text += TEXT(',');
    }
    bAfterValue = true;
}

FJsonWriter& FJsonWriter::BeginObject()
{
    BeforeValue();
    Text += TEXT('{');
    bAfterValue = false;
    return *this;
}

FJsonWriter& FJsonWriter::EndObject()
{
    Text += TEXT('}');
    // Closing makes the whole container a finished value of its parent, even when it was empty.
    bAfterValue = true;
    return *this;
}

FJsonWriter& FJsonWriter::BeginArray()
{
    BeforeValue();
    Text += TEXT('[');
    bAfterValue = false;
    return *this;
}

FJsonWriter& FJsonWriter::EndArray()
{
    Text += TEXT(']');
    bAfterValue = true;
    return *this;
}

FJsonWriter& FJsonWriter::Key(const TCHAR* Name)
{
    BeforeValue();
    Text += TEXT('"');
    AppendEscaped(Text, FString(Name));
    Text += TEXT("\":");
    // The value after a key takes no comma.
    bAfterValue = false;
    return *this;
}

FJsonWriter& FJsonWriter::String(const FString& Value)
{
    BeforeValue();
    Text += TEXT('"');
    AppendEscaped(Text, Value);
    Text += TEXT('"');
    return *this;
}

FJsonWriter& FJsonWriter::Int(int64 Value)
{
    BeforeValue();
    Text.Appendf(TEXT("%lld"), static_cast<long long>(Value));
    return *this;
}

FJsonWriter& FJsonWriter::Number(double Value, int32 Decimals)
{
    if (!std::isfinite(Value))
    {
        // Null does its own comma handling, so this must return before BeforeValue runs here.
        return Null();
    }
    BeforeValue();
    FString Digits = FString::Printf(TEXT("%.*f"), Decimals, Value);
    // Zeros are cut only after a point; with Decimals 0, "60" would become "6". With 3, "0.500"
    // becomes "0.5", "10.000" becomes "10", and -0.0001 goes from "-0.000" to "-0" and then to
    // "0".
    if (Decimals > 0)
    {
        int32 Length = Digits.Len();
        while (Digits[Length - 1] == TEXT('0'))
        {
            --Length;
        }
        if (Digits[Length - 1] == TEXT('.'))
        {
            --Length;
        }
        Digits = Digits.Left(Length);
    }
    // "-0" is valid JSON but reads oddly in a log.
    Text += Digits == TEXT("-0") ? FString(TEXT("0")) : Digits;
    return *this;
}

FJsonWriter& FJsonWriter::Bool(bool bValue)
{
    BeforeValue();
    Text += bValue ? TEXT("true") : TEXT("false");
    return *this;
}

FJsonWriter& FJsonWriter::Null()
{
    BeforeValue();
    Text += TEXT("null");
    return *this;
}
