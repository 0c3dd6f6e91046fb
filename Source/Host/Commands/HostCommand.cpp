/*
 * Holds the table of the host's own commands and turns the first word of a console line into a
 * table entry. Find tries the entries in table order with MatchName and, on a match, leaves the
 * caller's cursor just past the name so that Run gets the arguments. GetAll hands out the same
 * table for listing, so a new entry here becomes both runnable and visible in help.
 */
#include "HostCommand.h"

#include "Strings/Char.h"

namespace
{
// The order here is the order help prints, and each entry needs a distinct name because the first
// match wins. Echo alone gives the last field, so the other entries keep bEchoedInScripts at true.
const FHostCommand Commands[] = {
    {TEXT("help"), TEXT("help"), TEXT("list these commands"), &HostCommands::Help},
    {TEXT("quit"), TEXT("quit"), TEXT("shut down"), &HostCommands::Quit},
    {TEXT("login"), TEXT("login N NAME [MINUTES] [limited|unlimited]"),
     TEXT("log in and register (default: 0 minutes, limited)"), &HostCommands::Login},
    {TEXT("logout"), TEXT("logout N"), TEXT("unregister local user N and log it out"), &HostCommands::Logout},
    {TEXT("register"), TEXT("register N"), TEXT("register local user N with the service"), &HostCommands::Register},
    {TEXT("unregister"), TEXT("unregister N"), TEXT("unregister local user N from the service"),
     &HostCommands::Unregister},
    {TEXT("users"), TEXT("users"), TEXT("list the logged-in users"), &HostCommands::Users},
    {TEXT("away"), TEXT("away N"), TEXT("local user N stops playing: no activity for the ledger"), &HostCommands::Away},
    {TEXT("back"), TEXT("back N"), TEXT("local user N plays again after away"), &HostCommands::Back},
    {TEXT("pause"), TEXT("pause N"), TEXT("pause local user N's ledger count"), &HostCommands::Pause},
    {TEXT("resume"), TEXT("resume N"), TEXT("resume local user N's ledger count"), &HostCommands::Resume},
    {TEXT("match-end"), TEXT("match-end N"), TEXT("local user N's match ends: the game asks the ledger for grace"),
     &HostCommands::MatchEnd},
    {TEXT("log"), TEXT("log CATEGORY [VERBOSITY]"), TEXT("show or set a category's verbosity"), &HostCommands::Log},
    {TEXT("time"), TEXT("time"), TEXT("show the game time and the local calendar time"), &HostCommands::Time},
    {TEXT("wait"), TEXT("wait SECONDS"), TEXT("let game time pass, frame by frame (at the console: in real time)"),
     &HostCommands::Wait},
    {TEXT("exit-request"), TEXT("exit-request"), TEXT("have the service ask the game to exit"),
     &HostCommands::ExitRequest},
    {TEXT("restart"), TEXT("restart"), TEXT("unload every module, load them again, log the users in again"),
     &HostCommands::Restart},
    {TEXT("echo"), TEXT("echo TEXT"), TEXT("print TEXT"), &HostCommands::Echo, false},
};

// FParse::Command ends a word at any character that is no letter, digit or '_', so "exit-request"
// would match "exit"; the host's names are matched up to the next blank instead.
bool MatchName(const TCHAR*& Cursor, const TCHAR* Name)
{
    const TCHAR* Scan = Cursor;
    while (FChar::IsWhitespace(*Scan))
    {
        ++Scan;
    }
    const int32 Length = FCString::Strlen(Name);
    // The character after the name must be the terminator or a blank: for "login 0 Ann" the entry
    // "log" matches three letters, then finds 'i' and is rejected, so table order need not put
    // longer names first. Scan[Length] is read only after the comparison succeeds, which proves
    // the text is that long.
    if (FCString::Strnicmp(Scan, Name, Length) != 0 || (Scan[Length] != 0 && !FChar::IsWhitespace(Scan[Length])))
    {
        return false;
    }
    Cursor = Scan + Length;
    return true;
}
} // namespace

const FHostCommand* FHostCommand::Find(const TCHAR*& Cursor)
{
    for (const FHostCommand& Command : Commands)
    {
        if (MatchName(Cursor, Command.Name))
        {
            return &Command;
        }
    }
    return nullptr;
}

const FHostCommand* FHostCommand::GetAll(int32& OutCount)
{
    OutCount = static_cast<int32>(sizeof(Commands) / sizeof(Commands[0]));
    return Commands;
}
