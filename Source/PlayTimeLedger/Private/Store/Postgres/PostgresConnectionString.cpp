#include "Store/Postgres/PostgresConnectionString.h"

#include <cstring>
#include <libpq-fe.h>

namespace
{
// Long enough for a slow network, short enough that a dead host does not stall the writer for long.
const char* const DefaultConnectTimeoutSeconds = "5";

bool NeedsQuotes(const char* Value)
{
    if (*Value == '\0')
    {
        return true;
    }
    for (const char* Char = Value; *Char; ++Char)
    {
        if (*Char == ' ' || *Char == '\'' || *Char == '\\' || *Char == '\t' || *Char == '\n')
        {
            return true;
        }
    }
    return false;
}

// The value as libpq's key=value form writes it: single quotes, backslash before ' and \.
FString QuoteValue(const char* Value)
{
    const FString Text = FString::FromUtf8(Value);
    if (!NeedsQuotes(Value))
    {
        return Text;
    }
    FString Quoted(TEXT("'"));
    for (int32 Index = 0; Index < Text.Len(); ++Index)
    {
        if (Text[Index] == TEXT('\'') || Text[Index] == TEXT('\\'))
        {
            Quoted.AppendChar(TEXT('\\'));
        }
        Quoted.AppendChar(Text[Index]);
    }
    Quoted.AppendChar(TEXT('\''));
    return Quoted;
}
} // namespace

FPostgresConnectionString::FPostgresConnectionString(const FString& Text)
{
    const FUtf8String Bytes = Text.ToUtf8();
    char* ParseError = nullptr;
    PQconninfoOption* Options = PQconninfoParse(Bytes.Get(), &ParseError);
    // libpq's parse message may quote part of the text, and with it a password: it is not passed on.
    PQfreemem(ParseError);
    if (!Options)
    {
        Error = TEXT("The connection string cannot be read: libpq's key=value form (host=... dbname=...) or a "
                     "postgresql:// URI is expected");
        Masked = TEXT("(unreadable)");
        KeywordPointers.Add(nullptr);
        ValuePointers.Add(nullptr);
        return;
    }
    bool bHasConnectTimeout = false;
    for (const PQconninfoOption* Option = Options; Option->keyword; ++Option)
    {
        if (Option->val)
        {
            // dispchar "*" marks a secret, "D" a debug option; neither is shown.
            AddOption(Option->keyword, Option->val, Option->dispchar[0] == '*' || Option->dispchar[0] == 'D');
            bHasConnectTimeout |= std::strcmp(Option->keyword, "connect_timeout") == 0;
        }
    }
    PQconninfoFree(Options);
    if (!bHasConnectTimeout)
    {
        AddOption("connect_timeout", DefaultConnectTimeoutSeconds, false);
    }
    for (int32 Index = 0; Index < Keywords.Num(); ++Index)
    {
        KeywordPointers.Add(Keywords[Index].Get());
        ValuePointers.Add(Values[Index].Get());
    }
    KeywordPointers.Add(nullptr);
    ValuePointers.Add(nullptr);
    bValid = true;
}

void FPostgresConnectionString::AddOption(const char* Keyword, const char* Value, bool bSecret)
{
    Keywords.Add(FUtf8String(Keyword, static_cast<int32>(std::strlen(Keyword))));
    Values.Add(FUtf8String(Value, static_cast<int32>(std::strlen(Value))));
    if (!Masked.IsEmpty())
    {
        Masked += TEXT(" ");
    }
    Masked += FString::FromUtf8(Keyword);
    Masked += TEXT("=");
    Masked += bSecret ? FString(TEXT("********")) : QuoteValue(Value);
}
