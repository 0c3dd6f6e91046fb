// FHostConsole: runs console lines. A line is a host command (HostCommand.h) when its first word
// names one; any other line is offered to the registered execs (FSelfRegisteringExec::StaticExec),
// which is how "PlayTimeLimit DUMP" reaches the module. A line nobody handles gets
// "Unknown command: <line>", a host command with bad arguments gets its syntax, and the console goes
// on with the next line either way.
//
//   FHostConsole Console(Context);
//   Console.ExecuteLine(TEXT("wait 60"), FConsoleLineOrigin::Script(TEXT("Demo.script"), 12));
//
// Messages about a scripted line carry its origin ("Demo.script:12: Unknown command: ..."); scripted
// lines are also echoed with the game time before they run ("[00:10:00] > wait 60"), so a transcript
// shows what happened when.
#pragma once

#include "CoreTypes.h"
#include "HostCommand.h"
#include "Strings/String.h"

struct FConsoleLineOrigin
{
    // Null for a line typed at the console.
    const TCHAR* SourceName = nullptr;
    int32 LineNumber = 0;

    static FConsoleLineOrigin Typed() { return FConsoleLineOrigin(); }
    static FConsoleLineOrigin Script(const TCHAR* InSourceName, int32 InLineNumber)
    {
        FConsoleLineOrigin Origin;
        Origin.SourceName = InSourceName;
        Origin.LineNumber = InLineNumber;
        return Origin;
    }
    bool IsScripted() const { return SourceName != nullptr; }
};

class FHostConsole
{
public:
    // Context must outlive the console.
    explicit FHostConsole(FHostCommandContext& InContext) : Context(InContext) {}

    // Blank lines do nothing; so do comments ('#' first) typed at the console.
    void ExecuteLine(const FString& Line, const FConsoleLineOrigin& Origin);

    bool IsQuitRequested() const { return Context.bQuitRequested; }

private:
    // Whether a command took the line and its arguments.
    bool RunLine(const FString& Line, const FConsoleLineOrigin& Origin);
    void Report(const FConsoleLineOrigin& Origin, const FString& Message) const;

    FHostCommandContext& Context;
};
