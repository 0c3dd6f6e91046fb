/*
 * Turns the argument list into FServerOptions and holds the usage texts. The first word picks the
 * command from CommandNames; each later option is checked against Accepts for that command and
 * then takes the next word as its value. Rules that involve two options, or one that is required,
 * are checked after the loop, so different options may come in any order. A new option needs an
 * entry in Accepts, a branch in the loop and a line in ServerUsage.
 */
#include "Command/ServerOptions.h"

#include "Strings/StrictValueParse.h"

#include <string_view>

namespace
{
struct FCommandName
{
    const char* Name;
    EServerCommand Command;
};

// Searched by exact, case-sensitive match on the first argument.
constexpr FCommandName CommandNames[] = {
    {"init", EServerCommand::Init},   {"add-parent", EServerCommand::AddParent},
    {"serve", EServerCommand::Serve}, {"hash-pin", EServerCommand::HashPin},
    {"help", EServerCommand::Help},
};

// Loopback only: a server for other machines sits behind a reverse proxy or TLS on this one.
bool IsLoopbackHost(const std::string& Host)
{
    return Host == "localhost" || Host == "::1" || Host.rfind("127.", 0) == 0;
}

// Splits HOST:PORT, checks both halves, and writes to Options only when all of it holds, so a
// refused value leaves the earlier host and port in place.
bool ParseListen(const std::string& Text, FServerOptions& Options, std::string& OutError)
{
    // The last colon is the separator, because an IPv6 host has colons of its own: "[::1]:8470"
    // splits at index 5 into "[::1]" and "8470". A colon at index 0 means the host is missing.
    const size_t Colon = Text.rfind(':');
    if (Colon == std::string::npos || Colon == 0)
    {
        OutError = "--listen takes HOST:PORT, such as 127.0.0.1:8470";
        return false;
    }
    std::string Host = Text.substr(0, Colon);
    // Brackets belong to the written form, not to the address, so "[::1]" is kept as "::1". Serve
    // puts them back when it prints the URL.
    if (Host.size() > 2 && Host.front() == '[' && Host.back() == ']')
    {
        Host = Host.substr(1, Host.size() - 2);
    }
    int64_t Port = -1;
    // Parsed as 64 bits and held to 0 to 65535, so the later cast to int cannot lose anything. An
    // empty port, as in "localhost:", is not a number in that range.
    if (!FStrictValueParse::Int64(std::string_view(Text).substr(Colon + 1), 0, 65535, Port))
    {
        OutError = "--listen: the port must be 0 to 65535 (0: any free port)";
        return false;
    }
    if (!IsLoopbackHost(Host))
    {
        OutError =
            "--listen: only a loopback address (127.0.0.1, ::1, localhost); put a reverse proxy in front for others";
        return false;
    }
    Options.ListenHost = Host;
    Options.ListenPort = static_cast<int>(Port);
    return true;
}

// The one list of which option goes with which command. Names unknown to every command also answer
// false, so the parser needs no separate check for them.
bool Accepts(EServerCommand Command, const std::string& Option)
{
    const bool bStore = Option == "--database" || Option == "--postgres";
    switch (Command)
    {
    case EServerCommand::Init:
        return bStore || Option == "--listen";
    case EServerCommand::AddParent:
        return bStore || Option == "--family" || Option == "--new-family";
    case EServerCommand::Serve:
        return bStore || Option == "--listen" || Option == "--trusted-clock" || Option == "--tls-cert" ||
               Option == "--tls-key";
    // These take no options; --help is handled before Accepts is asked.
    case EServerCommand::HashPin:
    case EServerCommand::Help:
        break;
    }
    return false;
}
} // namespace

std::optional<FServerOptions> ParseServerOptions(const std::vector<std::string>& Arguments, std::string& OutError)
{
    FServerOptions Options;
    // No arguments is not an error: Command stays Help, and the caller prints the general usage.
    if (Arguments.empty())
    {
        return Options;
    }
    bool bKnown = false;
    for (const FCommandName& Entry : CommandNames)
    {
        if (Arguments[0] == Entry.Name)
        {
            Options.Command = Entry.Command;
            bKnown = true;
        }
    }
    // Help as the first word leaves Command at Help, which selects the usage of all commands;
    // after a command name it sets bHelp instead and selects that command's own.
    if (Arguments[0] == "--help" || Arguments[0] == "-h")
    {
        return Options;
    }
    if (!bKnown)
    {
        OutError = "unknown command '" + Arguments[0] + "' (init, add-parent, serve, hash-pin)";
        return std::nullopt;
    }
    for (size_t Index = 1; Index < Arguments.size(); ++Index)
    {
        const std::string& Argument = Arguments[Index];
        if (Argument == "--help" || Argument == "-h")
        {
            // Reading goes on, so "serve --help --nonsense" is still refused for the unknown
            // option.
            Options.bHelp = true;
            continue;
        }
        if (Argument.rfind("--", 0) != 0)
        {
            // Only add-parent takes a bare word, and only one: a second finds Email filled and
            // falls through to the error.
            if (Options.Command == EServerCommand::AddParent && Options.Email.empty())
            {
                Options.Email = Argument;
                continue;
            }
            OutError = "unexpected argument '" + Argument + "'";
            return std::nullopt;
        }
        if (!Accepts(Options.Command, Argument))
        {
            OutError = "option " + Argument + " is not one of this command's (see --help)";
            return std::nullopt;
        }
        // Checked before the next word is read, as the index would otherwise run past the end.
        if (Index + 1 == Arguments.size())
        {
            OutError = "option " + Argument + " needs a value";
            return std::nullopt;
        }
        // The word is taken as it stands, even if it begins with dashes: in "--database --listen"
        // the file is named "--listen". Moving Index keeps the loop from reading the value as an
        // option. An option given twice keeps its last value.
        const std::string& Value = Arguments[++Index];
        if (Argument == "--database")
        {
            Options.Store.DatabasePath = Value;
        }
        else if (Argument == "--postgres")
        {
            Options.Store.Postgres = Value;
        }
        else if (Argument == "--listen" && !ParseListen(Value, Options, OutError))
        {
            // ParseListen has already filled OutError. When it succeeds the condition is false and
            // the remaining branches compare other names, so nothing more happens to this value.
            return std::nullopt;
        }
        else if (Argument == "--trusted-clock")
        {
            // "server" is accepted as well and spells out the default; anything else is refused
            // instead of being read as no.
            if (Value != "device" && Value != "server")
            {
                OutError = "--trusted-clock takes device or server";
                return std::nullopt;
            }
            Options.bTrustDeviceClock = Value == "device";
        }
        else if (Argument == "--tls-cert")
        {
            Options.TlsCertificate = Value;
        }
        else if (Argument == "--tls-key")
        {
            Options.TlsKey = Value;
        }
        else if (Argument == "--family")
        {
            Options.Family = Value;
        }
        else if (Argument == "--new-family")
        {
            Options.NewFamily = Value;
        }
    }
    // Returns ahead of the checks below, so "add-parent --help" works without an EMAIL.
    if (Options.bHelp)
    {
        return Options;
    }
    // True when exactly one of the two is set. Both empty means plain HTTP, and both set means
    // HTTPS.
    if (Options.TlsCertificate.empty() != Options.TlsKey.empty())
    {
        OutError = "--tls-cert and --tls-key go together";
        return std::nullopt;
    }
    if (Options.Command == EServerCommand::AddParent && Options.Email.empty())
    {
        OutError = "add-parent needs the parent's EMAIL";
        return std::nullopt;
    }
    // ChooseFamily looks at NewFamily first, so without this check a --family given beside it
    // would be ignored silently.
    if (!Options.Family.empty() && !Options.NewFamily.empty())
    {
        OutError = "--family and --new-family exclude each other";
        return std::nullopt;
    }
    return Options;
}

std::string ServerUsage(EServerCommand Command)
{
    // The lines shared by the three commands that open a store, built once on the first call.
    static const std::string Store =
        "  --database FILE         the SQLite file of the store (default ptl-server.db)\n"
        "  --postgres CONNECTION   a PostgreSQL store instead (libpq's key=value or postgresql:// form;\n"
        "                          the password from PGPASSWORD or a passfile, never shown)\n";
    switch (Command)
    {
    case EServerCommand::Init:
        return "usage: ptl-server init [--database FILE | --postgres CONNECTION] [--listen HOST:PORT]\n"
               "Creates the store's tables (on PostgreSQL run it as the tables' owner) and prints a one-time\n"
               "sign-up link, valid 7 days, for the first parent of a new family. Run it again for another family.\n" +
               Store + "  --listen HOST:PORT      the address the link names (default 127.0.0.1:8470)\n";
    case EServerCommand::AddParent:
        return "usage: ptl-server add-parent EMAIL [--family f_N | --new-family NAME] [--database FILE | --postgres "
               "C]\n"
               "Adds a parent; the password is read from the terminal (asked twice) or one line of standard input.\n"
               "The parent joins the store's only family, the family --family names, or a new one.\n" +
               Store;
    case EServerCommand::Serve:
        return "usage: ptl-server serve [--database FILE | --postgres CONNECTION] [--listen HOST:PORT]\n"
               "                        [--trusted-clock device] [--tls-cert FILE --tls-key FILE]\n"
               "Answers the API (Docs/api.md) until SIGINT or SIGTERM.\n" +
               Store +
               "  --listen HOST:PORT      a loopback address (default 127.0.0.1:8470); port 0 picks a free one,\n"
               "                          printed as \"listening on http://HOST:PORT\"\n"
               "  --trusted-clock device  the latest clock a device reports is the server's (tests, demos)\n"
               "  --tls-cert, --tls-key   PEM files: HTTPS, and Secure cookies\n";
    case EServerCommand::HashPin:
        return "usage: ptl-server hash-pin\n"
               "Reads a PIN (terminal, asked twice, or one line of standard input) and prints its argon2id hash\n"
               "for the ledger's ParentPinHash= key.\n";
    case EServerCommand::Help:
        break;
    }
    // Reached for Help alone, as every other command has returned its own text above.
    return "usage: ptl-server COMMAND [OPTIONS]   (COMMAND --help for its options)\n"
           "  init         create the store and print a sign-up link for a family's first parent\n"
           "  add-parent   add a parent (EMAIL; password from the terminal or standard input)\n"
           "  serve        answer devices and parents\n"
           "  hash-pin     print the argon2id hash of a PIN for ParentPinHash=\n";
}
