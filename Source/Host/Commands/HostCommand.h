// The host's own console commands: a table of names, syntax and one-line summaries, each with a small
// function that runs it. The console tries this table before the registered execs, so these names
// shadow any exec command of the same first word.
//
//   const FHostCommand* Command = FHostCommand::Find(Cursor);   // moves Cursor past the name
//   if (Command && Command->Run(Context, Cursor) == EHostCommandResult::BadArguments) { ...usage... }
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

class FCalendarClock;
class FFrameLoop;
class FGameClock;
class FHostModules;
class FOutputDevice;
class FSessionEventLog;
class IDemoGame;

// What a command works with. Every pointer is set before the first command runs, but Modules, which
// only a host that loads modules has (restart says so without it).
struct FHostCommandContext
{
    IDemoGame* Game = nullptr;
    FGameClock* Clock = nullptr;
    FCalendarClock* Calendar = nullptr;
    FFrameLoop* Frames = nullptr;
    FHostModules* Modules = nullptr;
    // Where replies go: GLog in the host.
    FOutputDevice* Output = nullptr;
    // Null without --events.
    FSessionEventLog* EventLog = nullptr;
    // Set by quit; the console stops reading once it is.
    bool bQuitRequested = false;
    // What a command that answers BadArguments found wrong, when it can say more than its syntax
    // ("MINUTES must be ..."); the console prints it before the syntax and empties it.
    FString Problem;
};

enum class EHostCommandResult : uint8
{
    Done,
    // The console prints the command's syntax.
    BadArguments,
};

struct FHostCommand
{
    using FRunFunction = EHostCommandResult (*)(FHostCommandContext& Context, const TCHAR* Arguments);

    const TCHAR* Name;
    // The full syntax, as help and usage lines show it.
    const TCHAR* Syntax;
    const TCHAR* Summary;
    FRunFunction Run;
    // Whether a scripted line naming this command is echoed before it runs; echo prints its own text.
    bool bEchoedInScripts = true;

    // The command whose name is the first word at Cursor (ignoring letter case), with Cursor moved past
    // it onto the arguments; null, with Cursor unmoved, when there is none.
    static const FHostCommand* Find(const TCHAR*& Cursor);
    // In the order help lists them.
    static const FHostCommand* GetAll(int32& OutCount);
};

// The functions behind the table, grouped by what they touch.
namespace HostCommands
{
EHostCommandResult Help(FHostCommandContext& Context, const TCHAR* Arguments);
EHostCommandResult Quit(FHostCommandContext& Context, const TCHAR* Arguments);
EHostCommandResult Time(FHostCommandContext& Context, const TCHAR* Arguments);
EHostCommandResult Wait(FHostCommandContext& Context, const TCHAR* Arguments);
EHostCommandResult Log(FHostCommandContext& Context, const TCHAR* Arguments);
EHostCommandResult Echo(FHostCommandContext& Context, const TCHAR* Arguments);

EHostCommandResult Login(FHostCommandContext& Context, const TCHAR* Arguments);
EHostCommandResult Logout(FHostCommandContext& Context, const TCHAR* Arguments);
EHostCommandResult Register(FHostCommandContext& Context, const TCHAR* Arguments);
EHostCommandResult Unregister(FHostCommandContext& Context, const TCHAR* Arguments);
EHostCommandResult Users(FHostCommandContext& Context, const TCHAR* Arguments);
EHostCommandResult ExitRequest(FHostCommandContext& Context, const TCHAR* Arguments);

EHostCommandResult Away(FHostCommandContext& Context, const TCHAR* Arguments);
EHostCommandResult Back(FHostCommandContext& Context, const TCHAR* Arguments);
EHostCommandResult Pause(FHostCommandContext& Context, const TCHAR* Arguments);
EHostCommandResult Resume(FHostCommandContext& Context, const TCHAR* Arguments);
EHostCommandResult MatchEnd(FHostCommandContext& Context, const TCHAR* Arguments);

EHostCommandResult Restart(FHostCommandContext& Context, const TCHAR* Arguments);
} // namespace HostCommands
