#include "HostApplication.h"

#include "Config/ConfigCacheIni.h"
#include "ConsoleInput.h"
#include "DemoGame.h"
#include "HostExitStatus.h"
#include "HostPaths.h"
#include "HostReport.h"
#include "Logging/OutputDeviceRedirector.h"
#include "Misc/CoreLifecycle.h"
#include "Modules/ModuleManager.h"
#include "ShutdownSignal.h"

#include <unistd.h>

namespace
{
// In load order; shut-down runs the other way round.
constexpr const TCHAR* ModuleNames[] = {TEXT("OnlineSubsystem"), TEXT("PlayTimeLimit"), IDemoGame::ModuleName};

constexpr const TCHAR* ExecLinesSourceName = TEXT("--exec");
} // namespace

FHostApplication::FHostApplication(const FHostOptions& InOptions)
    // Standard output carries the event log when asked to, so the transcript moves to standard error.
    : Options(InOptions), Terminal(InOptions.WritesEventsToStandardOutput() ? stderr : stdout),
      Clock(InOptions.FramesPerSecond, InOptions.TimeScale), Frames(Clock), Console(Context)
{
    Context.Clock = &Clock;
    Context.Frames = &Frames;
    Context.Output = GLog;
}

FHostApplication::~FHostApplication() = default;

int32 FHostApplication::RunUntilShutdown()
{
    if (!LoadScript() || !OpenEventLog())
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
    Shutdown(bStarted);
    const int32 Status = !bStarted || EventLog.HasFailed() ? int32(EHostExitStatus::StartupFailed)
                         : FShutdownSignal::IsRaised()     ? FShutdownSignal::GetExitStatus()
                                                           : int32(EHostExitStatus::Success);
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

bool FHostApplication::OpenEventLog()
{
    FString Error;
    if (!Options.EventsPath.IsEmpty() && !EventLog.Open(Options.EventsPath, Error))
    {
        FHostReport::Error(Error);
        return false;
    }
    Context.EventLog = EventLog.IsOpen() ? &EventLog : nullptr;
    return true;
}

bool FHostApplication::Startup()
{
    FCoreLifecycle::Init();
    // Before the configuration, so that its warnings about bad lines are seen.
    GLog->AddOutputDevice(&Terminal);
    if (!LoadEngineIni() || !LoadModules())
    {
        return false;
    }
    Context.Game = static_cast<IDemoGame*>(FModuleManager::Get().GetModule(FName(IDemoGame::ModuleName)));
    if (EventLog.IsOpen())
    {
        Context.Game->SetEventListener(&EventLog);
        EventLog.StartSampling(*Context.Game);
    }
    Context.Game->LoginUsersFromConfig();
    return true;
}

bool FHostApplication::LoadEngineIni()
{
    FString Path = Options.IniPath;
    if (Path.IsEmpty())
    {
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
    return true;
}

bool FHostApplication::LoadModules()
{
    const FString Directory =
        Options.ModuleDirectory.IsEmpty() ? FHostPaths::GetExecutableDirectory() : Options.ModuleDirectory;
    if (!FHostPaths::IsDirectory(Directory))
    {
        FHostReport::Error(FString::Printf(TEXT("module directory '%s' does not exist"), *Directory));
        return false;
    }
    FModuleManager& Modules = FModuleManager::Get();
    Modules.SetModuleDirectory(Directory);
    for (const TCHAR* Name : ModuleNames)
    {
        if (!Modules.LoadModule(FName(Name)))
        {
            FHostReport::Error(
                FString::Printf(TEXT("cannot load the module %s (lib%s.so in %s)"), Name, Name, *Directory));
            return false;
        }
    }
    return true;
}

void FHostApplication::RunScriptedLines()
{
    for (int32 Index = 0; Index < Options.ExecLines.Num() && !ShouldStop(); ++Index)
    {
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
    Clock.StartRealTime();
    Terminal.SetFlushEveryLine(true);
    FConsoleInput Input(STDIN_FILENO);
    // No prompt in the middle of an event log on standard output.
    const bool bPrompt = Input.IsTerminal() && !Options.WritesEventsToStandardOutput();
    GLog->Logf(TEXT("%s: %d frames per second, game time x%g. Type help for the commands, quit to leave."),
               *FHostOptionsParser::GetVersionText(), Clock.GetFramesPerSecond(), Clock.GetTimeScale());
    RunTypedLines(Input, bPrompt);
}

void FHostApplication::RunTypedLines(FConsoleInput& Input, bool bPrompt)
{
    const double StartSeconds = Clock.GetSeconds();
    const bool bHasDuration = Options.DurationSeconds.IsSet();
    if (bPrompt)
    {
        FHostReport::Print(FString(TEXT("> ")));
    }
    while (!ShouldStop())
    {
        Frames.TickRealFrame();
        if (bHasDuration && Clock.GetSeconds() - StartSeconds >= Options.DurationSeconds.GetValue())
        {
            break;
        }
        if (Input.WaitForInput(Frames.GetRealSecondsToNextFrame()))
        {
            TArray<FString> Lines;
            Input.ReadLines(Lines);
            for (int32 Index = 0; Index < Lines.Num() && !ShouldStop(); ++Index)
            {
                Console.ExecuteLine(Lines[Index], FConsoleLineOrigin::Typed());
            }
            if (bPrompt && !Lines.IsEmpty() && !ShouldStop())
            {
                FHostReport::Print(FString(TEXT("> ")));
            }
        }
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
    // The game tells the log of the users it logs out while it unloads; the samples stop before.
    EventLog.StopSampling();
    FModuleManager::Get().UnloadAllModules();
    Context.Game = nullptr;
    EventLog.Close();
    if (bStarted)
    {
        GLog->Log(TEXT("ptl-host: shut down"));
    }
    GLog->Flush();
    GLog->RemoveOutputDevice(&Terminal);
    FCoreLifecycle::Exit();
}

bool FHostApplication::ShouldStop() const
{
    return Context.bQuitRequested || FShutdownSignal::IsRaised();
}
