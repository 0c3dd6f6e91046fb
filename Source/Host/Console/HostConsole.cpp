/*
 * Takes a console line from raw text to a result: trims it, skips blank lines and comments, tries
 * the host's table, then the registered execs, and records the outcome when there is an event log.
 * ExecuteLine wraps RunLine, which decides who handles the line and returns false for each failure
 * it reports. Such failures end in the output and a false result, so a script can go on after a
 * bad line.
 */
#include "HostConsole.h"

#include "Exec/SelfRegisteringExec.h"
#include "GameClock.h"
#include "GameTimeText.h"
#include "Logging/OutputDevice.h"
#include "SessionEventLog.h"

namespace
{
// Every reader after this point stops at the first NUL, so a line holding one would run cut short.
bool HoldsNul(const FString& Line)
{
    for (int32 Index = 0; Index < Line.Len(); ++Index)
    {
        if (Line[Index] == 0)
        {
            return true;
        }
    }
    return false;
}
} // namespace

void FHostConsole::ExecuteLine(const FString& Line, const FConsoleLineOrigin& Origin)
{
    const FString Trimmed = Line.TrimStartAndEnd();
    if (Trimmed.IsEmpty() || Trimmed[0] == TEXT('#'))
    {
        return;
    }
    // Before the line runs: it may unload the module whose table says what is secret.
    const FString Recorded = FSelfRegisteringExec::MaskSecretArguments(Trimmed);
    const bool bHandled = RunLine(Trimmed, Origin);
    if (Context.EventLog)
    {
        Context.EventLog->WriteConsoleLine(Recorded, bHandled);
    }
}

bool FHostConsole::RunLine(const FString& Line, const FConsoleLineOrigin& Origin)
{
    if (HoldsNul(Line))
    {
        Report(Origin, FString::Printf(TEXT("The line holds a NUL character after \"%s\"; it was not run"),
                                       *FSelfRegisteringExec::MaskSecretArguments(Line)));
        return false;
    }
    // Find moves only Cursor; Line stays whole for the execs, which need the first word too.
    const TCHAR* Cursor = *Line;
    const FHostCommand* Command = FHostCommand::Find(Cursor);
    // The look-up comes first because the entry says whether to echo; scripted lines for the execs
    // are echoed too. The echo precedes the run, so the command's own output follows it.
    if (Origin.IsScripted() && (!Command || Command->bEchoedInScripts))
    {
        Context.Output->Logf(TEXT("[%s] > %s"), *FormatGameTime(Context.Clock->GetSeconds()),
                             *FSelfRegisteringExec::MaskSecretArguments(Line));
    }
    if (Command)
    {
        if (Command->Run(Context, Cursor) == EHostCommandResult::BadArguments)
        {
            const FString Usage = FString(TEXT("usage: ")) + Command->Syntax;
            Report(Origin, Context.Problem.IsEmpty() ? Usage : Context.Problem + TEXT("; ") + Usage);
            // Problem lives in the shared context, so a text left here would turn up with a later
            // command's usage.
            Context.Problem.Empty();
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
