/*
 * Carries one run from start to finish: the script is read, the core, configuration and modules
 * come up, scripted lines play on the virtual clock, and a real-time loop over standard input may
 * follow. Commands reach the clock, frame loop, modules and log through pointers in Context, and
 * set its quit flag. ShouldStop combines that flag with the shutdown signal and is asked between
 * lines and between frames, so either one leads back to Run and its single shut-down path.
 */
#include "HostApplication.h"

#include "Config/ConfigCacheIni.h"
#include "ConsoleInput.h"
#include "DemoGame.h"
#include "HostExitStatus.h"
#include "HostPaths.h"
#include "HostReport.h"
#include "Logging/OutputDeviceRedirector.h"
#include "Misc/CoreLifecycle.h"
#include "ShutdownSignal.h"

#include <unistd.h>

namespace
{
constexpr const TCHAR* ExecLinesSourceName = TEXT("--exec");
} // namespace

// Frames reads the clock's rate and time in its own constructor, so Clock must stay declared
// before it in the class.
FHostApplication::FHostApplication(const FHostOptions& InOptions)
    : Options(InOptions), Terminal(stdout), Clock(InOptions.FramesPerSecond, InOptions.TimeScale),
      Calendar(InOptions.GetCalendarStart()), Frames(Clock), Console(Context)
{
    Context.Clock = &Clock;
    Context.Calendar = &Calendar;
    Context.Frames = &Frames;
    Context.Modules = &Modules;
    Context.Output = GLog;
}

FHostApplication::~FHostApplication() = default;

int32 FHostApplication::Run()
{
    // Comes before the signal handlers and the core, so a failure here can return without Shutdown
    // or Restore.
    if (!LoadScript())
    {
        return EHostExitStatus::StartupFailed;
    }
    FShutdownSignal::Install();
    const bool bStarted = Startup();
    if (bStarted)
    {
        RunScriptedLines();
        if (Options.RunsConsole() && !ShouldStop())
        {
            RunConsole();
        }
    }
    // A restart that could not load every module again ends the run as a failed start-up does.
    const bool bModulesLoaded = bStarted && Modules.GetGame() != nullptr;
    // Also runs after a failed start, because Startup has initialised the core by then and may
    // have loaded some modules. It clears the game pointer, so bModulesLoaded has to be taken
    // first.
    Shutdown(bStarted);
    // Missing modules outrank a signal, and a signal outranks success: SIGINT gives 130 after a
    // good run but 1 when the modules are not all loaded. The signal is read after Shutdown, so
    // one that arrives during unloading still counts.
    const int32 Status = !bModulesLoaded               ? int32(EHostExitStatus::StartupFailed)
                         : FShutdownSignal::IsRaised() ? FShutdownSignal::GetExitStatus()
                                                       : int32(EHostExitStatus::Success);
    // Until here a second Ctrl-C is only caught, so it cannot end the process halfway through
    // unloading.
    FShutdownSignal::Restore();
    return Status;
}

bool FHostApplication::LoadScript()
{
    if (Options.ScriptPath.IsEmpty())
    {
        return true;
    }
    FString Error;
    if (!FScriptFile::Load(Options.ScriptPath, ScriptLines, Error))
    {
        FHostReport::Error(FString::Printf(TEXT("cannot read the script '%s': %s"), *Options.ScriptPath, *Error));
        return false;
    }
    return true;
}

// A false return leaves whatever was already started in place; Run hands that to Shutdown(false)
// to undo.
bool FHostApplication::Startup()
{
    FCoreLifecycle::Init();
    // Before the configuration, so that its warnings about bad lines are seen.
    GLog->AddOutputDevice(&Terminal);
    if (!LoadEngineIni())
    {
        return false;
    }
    const FString Directory =
        Options.ModuleDirectory.IsEmpty() ? FHostPaths::GetExecutableDirectory() : Options.ModuleDirectory;
    if (!Modules.Load(Directory))
    {
        return false;
    }
    Context.Game = Modules.GetGame();
    Context.Game->LoginUsersFromConfig();
    return true;
}

bool FHostApplication::LoadEngineIni()
{
    FString Path = Options.IniPath;
    if (Path.IsEmpty())
    {
        // The default places are tried only when no path was given, and the first readable one
        // wins. An unreadable --ini path is an error and does not fall back to them.
        const TArray<FString> Candidates = FHostPaths::GetDefaultIniCandidates();
        for (const FString& Candidate : Candidates)
        {
            if (FHostPaths::IsReadableFile(Candidate))
            {
                Path = Candidate;
                break;
            }
        }
        if (Path.IsEmpty())
        {
            FHostReport::Error(FString::Printf(TEXT("no engine configuration file at %s; give one with --ini PATH"),
                                               *Candidates.Last()));
            return false;
        }
    }
    else if (!FHostPaths::IsReadableFile(Path))
    {
        FHostReport::Error(FString::Printf(TEXT("cannot read the engine configuration file '%s'"), *Path));
        return false;
    }
    if (!GConfig->LoadFile(GEngineIni, Path).bFileFound)
    {
        FHostReport::Error(FString::Printf(TEXT("cannot read the engine configuration file '%s'"), *Path));
        return false;
    }
    // In the cache only, before any module reads it; the file on disk is left as it is.
    if (!Options.DatabasePath.IsEmpty())
    {
        // Set after the file is loaded, so that the option has the last word over the file's own
        // value.
        GConfig->SetString(TEXT("PlayTimeLedger"), TEXT("Database"), *Options.DatabasePath, GEngineIni);
    }
    return true;
}

void FHostApplication::RunScriptedLines()
{
    for (int32 Index = 0; Index < Options.ExecLines.Num() && !ShouldStop(); ++Index)
    {
        // Index + 1 counts the --exec options from 1, so an error in the second one is reported as
        // "--exec:2: ...".
        Console.ExecuteLine(Options.ExecLines[Index], FConsoleLineOrigin::Script(ExecLinesSourceName, Index + 1));
    }
    for (int32 Index = 0; Index < ScriptLines.Num() && !ShouldStop(); ++Index)
    {
        const FScriptLine& Line = ScriptLines[Index];
        Console.ExecuteLine(Line.Text, FConsoleLineOrigin::Script(*Options.ScriptPath, Line.LineNumber));
    }
}

void FHostApplication::RunConsole()
{
    // Game time goes on from where the scripted lines left it: after 600 virtual seconds the
    // console starts at 600.
    Clock.StartRealTime();
    FConsoleInput Input(STDIN_FILENO);
    const bool bPrompt = Input.IsTerminal();
    GLog->Logf(TEXT("%s: %d frames per second, game time x%g. Type help for the commands, quit to leave."),
               *FHostOptionsParser::GetVersionText(), Clock.GetFramesPerSecond(), Clock.GetTimeScale());
    RunTypedLines(Input, bPrompt);
}

void FHostApplication::RunTypedLines(FConsoleInput& Input, bool bPrompt)
{
    // Game time spent by scripted lines does not count towards the duration. The duration is game
    // time too: 120 seconds at time scale 60 pass in about 2 real seconds.
    const double StartSeconds = Clock.GetSeconds();
    const bool bHasDuration = Options.DurationSeconds.IsSet();
    if (bPrompt)
    {
        FHostReport::Print(FString(TEXT("> ")));
    }
    while (!ShouldStop())
    {
        // Ticks before waiting, because the tick sets the due time that limits the wait below.
        Frames.TickRealFrame();
        if (bHasDuration && Clock.GetSeconds() - StartSeconds >= Options.DurationSeconds.GetValue())
        {
            break;
        }
        if (Input.WaitForInput(Frames.GetRealSecondsToNextFrame()))
        {
            TArray<FString> Lines;
            Input.ReadLines(Lines);
            // One read can bring several lines; those after a quit are dropped without running.
            for (int32 Index = 0; Index < Lines.Num() && !ShouldStop(); ++Index)
            {
                Console.ExecuteLine(Lines[Index], FConsoleLineOrigin::Typed());
            }
            if (bPrompt && !Lines.IsEmpty() && !ShouldStop())
            {
                FHostReport::Print(FString(TEXT("> ")));
            }
        }
        // Someone watches a real-time run, maybe through a pipe: what a frame printed shows at once.
        GLog->Flush();
        // With a duration set, frames go on after the input has ended, until the duration is up.
        if (Input.IsAtEnd() && !bHasDuration)
        {
            break;
        }
    }
    if (bPrompt)
    {
        // The shut-down messages start on a line of their own, not after the prompt.
        FHostReport::Print(FString(TEXT("\n")));
    }
}

void FHostApplication::Shutdown(bool bStarted)
{
    // The modules go first, while the log and the core still serve their shut-down hooks.
    Modules.UnloadAll();
    Context.Game = nullptr;
    if (bStarted)
    {
        GLog->Log(TEXT("ptl-host: shut down"));
    }
    GLog->Flush();
    // GLog was given a pointer to this member, so it must let go before Terminal is destroyed, and
    // only after the flush has written what is pending.
    GLog->RemoveOutputDevice(&Terminal);
    FCoreLifecycle::Exit();
}

bool FHostApplication::ShouldStop() const
{
    return Context.bQuitRequested || FShutdownSignal::IsRaised();
}
