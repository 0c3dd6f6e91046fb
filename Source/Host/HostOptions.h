// The command line of ptl-host, read into FHostOptions:
//
//   FHostOptions Options;
//   FString Error;
//   switch (FHostOptionsParser::Parse(ArgCount, Args, Options, Error)) { ... }
//
// Every option may also be written "--name=value". Options are read left to right: --help and
// --version act as soon as they are met; the first bad option or value stops the reading.
#pragma once

#include "Containers/Array.h"
#include "Containers/Optional.h"
#include "CoreTypes.h"
#include "Strings/String.h"

struct FHostOptions
{
    static constexpr int32 DefaultFramesPerSecond = 60;
    static constexpr int32 MaxFramesPerSecond = 1000;
    static constexpr double MinTimeScale = 1e-3;
    static constexpr double MaxTimeScale = 1e6;
    // About thirty years of game time.
    static constexpr double MaxSeconds = 1e9;

    // Empty: Config/DefaultEngine.ini of the repository the executable was built in, or of the
    // current directory.
    FString IniPath;
    // Empty: the executable's directory.
    FString ModuleDirectory;
    int32 FramesPerSecond = DefaultFramesPerSecond;
    double TimeScale = 1.0;
    // Game seconds the real-time run lasts; unset: until quit, end of input or a signal.
    TOptional<double> DurationSeconds;
    // Run in order, before the script.
    TArray<FString> ExecLines;
    // Empty: no script.
    FString ScriptPath;
    // Keep the console open after --exec lines and the script.
    bool bInteractive = false;
    // The UTC time at game time 0 (--start-time); unset: see GetCalendarStart.
    TOptional<double> StartUtcSeconds;
    // Replaces [PlayTimeLedger] Database= of the engine configuration; empty: the configuration's.
    FString DatabasePath;

    // Whether the console reads lines after the scripted ones.
    bool RunsConsole() const { return bInteractive || (ExecLines.IsEmpty() && ScriptPath.IsEmpty()); }
    bool HasScriptedLines() const { return !ExecLines.IsEmpty() || !ScriptPath.IsEmpty(); }
    // Where the calendar starts when it follows game time: --start-time, else, for a run with scripted
    // lines, DefaultScriptStartTime, so their transcripts repeat. Unset: the system clock's calendar.
    TOptional<double> GetCalendarStart() const;

    static constexpr const TCHAR* DefaultScriptStartTime = TEXT("2026-12-31T18:00:00Z");
};

enum class EHostOptionsAction : uint8
{
    Run,
    PrintHelp,
    PrintVersion,
    Fail,
};

struct FHostOptionsParser
{
    // Args[0] is the program name and is not read. On Fail, OutError says what was wrong, without a
    // program-name prefix; on the other answers it is left alone.
    static EHostOptionsAction Parse(int32 ArgCount, const char* const* Args, FHostOptions& OutOptions,
                                    FString& OutError);

    static FString GetHelpText();
    // "ptl-host 0.1.0".
    static FString GetVersionText();
};
