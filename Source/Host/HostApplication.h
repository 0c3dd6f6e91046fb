// FHostApplication: one run of ptl-host, from start-up to shut-down.
//
//   Start-up   the script is read first (an unreadable one ends the run before anything starts);
//              platform core, terminal log device, engine configuration (--database goes into it),
//              then the modules (HostModules.h) from the module directory; the demo game logs in
//              the users of its configuration.
//   Scripted   --exec lines, then the script, on the virtual clock.
//   Console    unless only scripted lines were asked for: lines from standard input in real time,
//              until quit, end of input, --duration or a shutdown signal.
//   Shut-down  every module unloaded, newest first (their shut-down hooks run), then the core.
//
//   FHostApplication Application(Options);
//   return Application.Run();
//
// Construct one at a time: it installs the game clock in place of the platform clock, and the
// calendar clock in place of the wall clock when the calendar follows game time, for its lifetime.
#pragma once

#include "CalendarClock.h"
#include "Containers/Array.h"
#include "CoreTypes.h"
#include "FrameLoop.h"
#include "GameClock.h"
#include "HostCommand.h"
#include "HostConsole.h"
#include "HostModules.h"
#include "HostOptions.h"
#include "Logging/OutputDeviceTerminal.h"
#include "ScriptFile.h"

class FConsoleInput;

class FHostApplication
{
public:
    // Options must outlive the application.
    explicit FHostApplication(const FHostOptions& InOptions);
    ~FHostApplication();
    FHostApplication(const FHostApplication&) = delete;
    FHostApplication& operator=(const FHostApplication&) = delete;

    // The exit status (HostExitStatus.h).
    int32 Run();

private:
    bool LoadScript();
    bool Startup();
    bool LoadEngineIni();
    void RunScriptedLines();
    void RunConsole();
    void RunTypedLines(FConsoleInput& Input, bool bPrompt);
    void Shutdown(bool bStarted);
    bool ShouldStop() const;

    const FHostOptions& Options;
    TArray<FScriptLine> ScriptLines;
    FOutputDeviceTerminal Terminal;
    FGameClock Clock;
    FCalendarClock Calendar;
    FFrameLoop Frames;
    FHostModules Modules;
    FHostCommandContext Context;
    FHostConsole Console;
};
