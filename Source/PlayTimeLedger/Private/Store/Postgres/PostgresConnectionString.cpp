#include "Store/Postgres/PostgresConnectionString.h"

#include "Strings/StrictValueParse.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <libpq-fe.h>
#include <limits>
#include <string>
#include <string_view>

namespace
{
// Long enough for a slow network, short enough that a dead host does not stall the writer for long.
const char* const DefaultConnectTimeoutSeconds = "5";

// Options added when the text (or libpq's environment variable for it) does not set them. TCP
// keep-alives find a host that vanished from the network within about a minute (30 s idle, then 3
// probes 10 s apart); they do nothing on a Unix socket. A host that is there but stuck still answers
// them: for that the connection has its own deadline.
const struct
{
    const char* Keyword;
    const char* Value;
    const char* Environment;
} DefaultOptions[] = {
    {"connect_timeout", DefaultConnectTimeoutSeconds, "PGCONNECT_TIMEOUT"},
    {"keepalives", "1", nullptr},
    {"keepalives_idle", "30", nullptr},
    {"keepalives_interval", "10", nullptr},
    {"keepalives_count", "3", nullptr},
};

// The server cancels a statement of ours after this, below the connection's default deadline of
// 10 s, so that on a live but slow server (a lock held elsewhere) the server's error comes first and
// the connection stays usable.
const char* const StatementTimeoutSetting = "statement_timeout";
const char* const StatementTimeoutOption = "-c statement_timeout=8s";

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
    std::string ServerOptions;
    bool bHasServerOptions = false;
    bool bHasDefault[std::size(DefaultOptions)] = {};
    for (const PQconninfoOption* Option = Options; Option->keyword; ++Option)
    {
        if (!Option->val)
        {
            continue;
        }
        // Written last, with the statement timeout added when it lacks one.
        if (std::strcmp(Option->keyword, "options") == 0)
        {
            ServerOptions = Option->val;
            bHasServerOptions = true;
            continue;
        }
        // dispchar "*" marks a secret, "D" a debug option; neither is shown.
        AddOption(Option->keyword, Option->val, Option->dispchar[0] == '*' || Option->dispchar[0] == 'D');
        for (size_t Index = 0; Index < std::size(DefaultOptions); ++Index)
        {
            bHasDefault[Index] |= std::strcmp(Option->keyword, DefaultOptions[Index].Keyword) == 0;
        }
    }
    PQconninfoFree(Options);
    // An option written here hides libpq's environment variable for it, so the variable's value is
    // taken as the user's own.
    for (size_t Index = 0; Index < std::size(DefaultOptions); ++Index)
    {
        if (!bHasDefault[Index])
        {
            const char* FromEnvironment =
                DefaultOptions[Index].Environment ? std::getenv(DefaultOptions[Index].Environment) : nullptr;
            AddOption(DefaultOptions[Index].Keyword,
                      FromEnvironment && *FromEnvironment ? FromEnvironment : DefaultOptions[Index].Value, false);
        }
    }
    if (!bHasServerOptions)
    {
        const char* FromEnvironment = std::getenv("PGOPTIONS");
        ServerOptions = FromEnvironment ? FromEnvironment : "";
    }
    if (ServerOptions.find(StatementTimeoutSetting) == std::string::npos)
    {
        ServerOptions += ServerOptions.empty() ? "" : " ";
        ServerOptions += StatementTimeoutOption;
    }
    AddOption("options", ServerOptions.c_str(), false);
    for (int32 Index = 0; Index < Keywords.Num(); ++Index)
    {
        KeywordPointers.Add(Keywords[Index].Get());
        ValuePointers.Add(Values[Index].Get());
    }
    KeywordPointers.Add(nullptr);
    ValuePointers.Add(nullptr);
    bValid = true;
}

double FPostgresConnectionString::GetConnectTimeoutSeconds() const
{
    for (int32 Index = 0; Index < Keywords.Num(); ++Index)
    {
        if (std::strcmp(Keywords[Index].Get(), "connect_timeout") != 0)
        {
            continue;
        }
        // libpq reads an int with strtol, blanks around it allowed.
        constexpr std::string_view Blanks = " \t\n\v\f\r";
        std::string_view Text = Values[Index].Get();
        Text.remove_prefix(std::min(Text.find_first_not_of(Blanks), Text.size()));
        Text.remove_suffix(Text.size() - (Text.find_last_not_of(Blanks) + 1));
        int64 Seconds = 0;
        if (!FStrictValueParse::Int64(Text, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max(),
                                      Seconds, ENumberSyntax::Typed))
        {
            // libpq refuses such a string before it connects: nothing to wait for.
            return 0.0;
        }
        // libpq's reading: none or below 1 waits without end, and 1 means 2, so that rounding never
        // gives up on a host almost at once.
        return Seconds <= 0 ? 0.0 : Seconds < 2 ? 2.0 : double(Seconds);
    }
    return 0.0;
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
