/*
 * Runs console lines one at a time. ExecuteLine drops blank lines and # comments, RunLine tries
 * the host's own commands before the self-registering handlers, and the outcome goes to the event
 * log if one is set. The line's origin decides whether it is echoed and how an error is worded.
 */
#include "HostConsole.h"

#include "Exec/SelfRegisteringExec.h"
#include "GameClock.h"
#include "GameTimeText.h"
#include "Logging/OutputDevice.h"
#include "SessionEventLog.h"

void FHostConsole::ExecuteLine(const FString& Line, const FConsoleLineOrigin& Origin)
{
    const FString Trimmed = Line.TrimStartAndEnd();
    if (Trimmed.IsEmpty() || Trimmed[0] == TEXT('#'))
    {
        return;
    }
    const bool bHandled = RunLine(Trimmed, Origin);
    // Written after the line has run; bHandled is false for bad arguments as well as for unknown
    // commands.
    if (Context.EventLog)
    {
        Context.EventLog->WriteConsoleLine(Trimmed, bHandled);
    }
}

bool FHostConsole::RunLine(const FString& Line, const FConsoleLineOrigin& Origin)
{
    const TCHAR* Cursor = *Line;
    const FHostCommand* Command = FHostCommand::Find(Cursor);
    // Echoed before it runs, so a transcript shows the command above its output. Unknown commands
    // are echoed too.
    if (Origin.IsScripted() && (!Command || Command->bEchoedInScripts))
    {
        Context.Output->Logf(TEXT("[%s] > %s"), *FormatGameTime(Context.Clock->GetSeconds()), *Line);
    }
    if (Command)
    {
        if (Command->Run(Context, Cursor) == EHostCommandResult::BadArguments)
        {
            Report(Origin, FString(TEXT("usage: ")) + Command->Syntax);
            return false;
        }
        return true;
    }
    if (!FSelfRegisteringExec::StaticExec(nullptr, *Line, *Context.Output))
    {
        Report(Origin, FString(TEXT("Unknown command: ")) + Line);
        return false;
    }
    return true;
}

void FHostConsole::Report(const FConsoleLineOrigin& Origin, const FString& Message) const
{
    if (Origin.IsScripted())
    {
        Context.Output->Logf(TEXT("%s:%d: %s"), Origin.SourceName, Origin.LineNumber, *Message);
        return;
    }
    Context.Output->Log(Message);
}
