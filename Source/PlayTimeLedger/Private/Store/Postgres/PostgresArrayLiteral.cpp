/*
 * Builds the array text left to right in one byte buffer. StartElement writes the opening brace or
 * a comma, then the Add method appends its value. The first Get closes and terminates the text;
 * later Gets return the same bytes.
 */
#include "Store/Postgres/PostgresArrayLiteral.h"

#include "Misc/AssertionMacros.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>

void FPostgresArrayLiteral::AddText(const char* Utf8Text)
{
    StartElement();
    Bytes.Add('"');
    for (const char* Char = Utf8Text; *Char; ++Char)
    {
        // Inside quotes only these two bytes need a backslash: a"b becomes "a\"b". No byte of a
        // multi-byte UTF-8 character equals either, so a bytewise scan is enough.
        if (*Char == '"' || *Char == '\\')
        {
            Bytes.Add('\\');
        }
        Bytes.Add(*Char);
    }
    Bytes.Add('"');
}

void FPostgresArrayLiteral::AddNumber(double Value)
{
    StartElement();
    if (std::isnan(Value))
    {
        Append("NaN");
        return;
    }
    if (std::isinf(Value))
    {
        Append(Value > 0 ? "Infinity" : "-Infinity");
        return;
    }
    // The shortest text that reads back as the same double, with a point whatever the locale.
    char Text[32];
    // The last byte is held back because to_chars writes no terminator.
    const std::to_chars_result Written = std::to_chars(Text, Text + sizeof(Text) - 1, Value);
    check(Written.ec == std::errc());
    *Written.ptr = '\0';
    Append(Text);
}

void FPostgresArrayLiteral::AddInteger(int64 Value)
{
    StartElement();
    char Text[24];
    std::snprintf(Text, sizeof(Text), "%" PRId64, static_cast<int64_t>(Value));
    Append(Text);
}

void FPostgresArrayLiteral::AddBool(bool bValue)
{
    StartElement();
    Bytes.Add(bValue ? 't' : 'f');
}

void FPostgresArrayLiteral::AddNull()
{
    StartElement();
    // Unquoted, so it reads as SQL NULL; AddText("NULL") stays a four-letter string.
    Append("NULL");
}

const char* FPostgresArrayLiteral::Get()
{
    if (!bClosed)
    {
        // StartElement never ran, so the brace is still owed: an empty list gives {}.
        if (!bHasElements)
        {
            Bytes.Add('{');
        }
        Bytes.Add('}');
        Bytes.Add('\0');
        bClosed = true;
    }
    return Bytes.GetData();
}

void FPostgresArrayLiteral::StartElement()
{
    checkf(!bClosed, "FPostgresArrayLiteral: no element may be added after Get");
    Bytes.Add(bHasElements ? ',' : '{');
    bHasElements = true;
}

void FPostgresArrayLiteral::Append(const char* Text)
{
    for (const char* Char = Text; *Char; ++Char)
    {
        Bytes.Add(*Char);
    }
}
