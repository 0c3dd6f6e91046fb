#include "Store/Postgres/PostgresArrayLiteral.h"

#include "Misc/AssertionMacros.h"

#include <cinttypes>
#include <cstdio>

void FPostgresArrayLiteral::AddText(const char* Utf8Text)
{
    StartElement();
    Bytes.Add('"');
    for (const char* Char = Utf8Text; *Char; ++Char)
    {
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
    char Text[32];
    std::snprintf(Text, sizeof(Text), "%.17g", Value);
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
    Append("NULL");
}

const char* FPostgresArrayLiteral::Get()
{
    if (!bClosed)
    {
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
