/*
 * Turns the command line into an FHostOptions, or into the action to print help, print the version
 * or fail. In a loop, the reader matches an argument to a row of the option table and finds its
 * value, then the value is checked and stored. Both steps write to the same error text, and the
 * first failure ends the parse. Values gather in a local object that replaces the caller's only
 * when the whole line is accepted. The calendar start is worked out later, from the accepted
 * options.
 */
#include "HostOptions.h"

#include "Strings/StrictValueParse.h"
#include "Time/UtcTimeText.h"

#include <cstring>

#ifndef PTL_HOST_VERSION
#define PTL_HOST_VERSION "0.0.0"
#endif

namespace
{
enum class EOptionId : uint8
{
    Help,
    Version,
    Ini,
    Modules,
    Fps,
    TimeScale,
    Duration,
    Exec,
    Script,
    Interactive,
    Events,
    StartTime,
    Database,
};

struct FOptionInfo
{
    // Spelled with its dashes, because FindOption compares it with the raw argument.
    const char* Name;
    EOptionId Id;
    // Decides whether Next may take the following argument. An option whose value Apply reads must
    // have true here, or Reading.Value stays null.
    bool bTakesValue;
};

// The rows outlive the parse, so readings keep plain pointers into them. Two spellings may share
// one id: -h and --help both lead to Help, while messages show the spelling that was matched. A
// new option needs a row here, a case in Apply and a line in GetHelpText.
constexpr FOptionInfo KnownOptions[] = {
    {"--help", EOptionId::Help, false},
    {"-h", EOptionId::Help, false},
    {"--version", EOptionId::Version, false},
    {"--ini", EOptionId::Ini, true},
    {"--modules", EOptionId::Modules, true},
    {"--fps", EOptionId::Fps, true},
    {"--time-scale", EOptionId::TimeScale, true},
    {"--duration", EOptionId::Duration, true},
    {"--exec", EOptionId::Exec, true},
    {"--script", EOptionId::Script, true},
    {"--interactive", EOptionId::Interactive, false},
    {"--events", EOptionId::Events, true},
    {"--start-time", EOptionId::StartTime, true},
    {"--database", EOptionId::Database, true},
};

// Name need not end at NameLength: for "--fps=30" it points at the whole argument and NameLength
// is 5. Comparing the lengths keeps prefixes out, so "--in" matches neither --ini nor
// --interactive.
const FOptionInfo* FindOption(const char* Name, SIZE_T NameLength)
{
    for (const FOptionInfo& Info : KnownOptions)
    {
        if (std::strlen(Info.Name) == NameLength && std::strncmp(Info.Name, Name, NameLength) == 0)
        {
            return &Info;
        }
    }
    return nullptr;
}

FString Utf8(const char* Text)
{
    return FString::FromUtf8(Text);
}

// One option with its value, as read from the arguments.
struct FOptionReading
{
    const FOptionInfo* Option = nullptr;
    // Points into the caller's arguments, not at a copy; null for an option that takes no value.
    const char* Value = nullptr;
};

// Walks the arguments once, from left to right. It holds a reference to the caller's error text
// and a pointer to the caller's argument array, so both must outlive it.
class FOptionReader
{
public:
    FOptionReader(int32 InArgCount, const char* const* InArgs, FString& InError)
        : ArgCount(InArgCount), Args(InArgs), Error(InError)
    {}

    bool HasMore() const { return Index < ArgCount; }

    // False, with the error set, for an unknown option, a stray argument or a missing value.
    bool Next(FOptionReading& Out)
    {
        const char* Arg = Args[Index++];
        if (!Arg || Arg[0] != '-')
        {
            Error = FString::Printf(TEXT("unexpected argument '%s' (options start with --; see --help)"),
                                    *Utf8(Arg ? Arg : ""));
            return false;
        }
        // The first '=' ends the name, so "--exec=a=b" gives --exec the value "a=b".
        const char* Equals = std::strchr(Arg, '=');
        const SIZE_T NameLength = Equals ? SIZE_T(Equals - Arg) : std::strlen(Arg);
        Out.Option = FindOption(Arg, NameLength);
        if (!Out.Option)
        {
            Error = FString::Printf(TEXT("unknown option '%s' (see --help)"), *Utf8(Arg));
            return false;
        }
        const FString Name = Utf8(Out.Option->Name);
        if (!Out.Option->bTakesValue)
        {
            // A flag with '=' is refused rather than ignored: "--interactive=no" would otherwise
            // switch the console on.
            if (Equals)
            {
                Error = FString::Printf(TEXT("option %s takes no value"), *Name);
                return false;
            }
            return true;
        }
        if (Equals)
        {
            // May be empty, as in "--ini=": ReadPath refuses that, while --exec stores an empty
            // line.
            Out.Value = Equals + 1;
            return true;
        }
        // The next argument is the value whatever it looks like, which lets "--events -" work; it
        // also means that "--ini --fps" takes "--fps" as the path.
        if (Index >= ArgCount || !Args[Index])
        {
            Error = FString::Printf(TEXT("option %s needs a value (see --help)"), *Name);
            return false;
        }
        Out.Value = Args[Index++];
        return true;
    }

private:
    const int32 ArgCount;
    const char* const* Args;
    FString& Error;
    // Starts past Args[0], which holds the program name by convention.
    int32 Index = 1;
};

// The false result lets callers report and fail in one return statement. Reading.Value must not be
// null.
bool BadValue(FString& OutError, const FOptionReading& Reading, const TCHAR* Expected)
{
    OutError = FString::Printf(TEXT("bad value '%s' for %s: expected %s"), *Utf8(Reading.Value),
                               *Utf8(Reading.Option->Name), Expected);
    return false;
}

// Only an empty value is refused; whether the path exists is not checked here. A repeated path
// option replaces the earlier value, except for --script, which Apply guards.
bool ReadPath(const FOptionReading& Reading, FString& OutPath, FString& OutError)
{
    if (Reading.Value[0] == '\0')
    {
        return BadValue(OutError, Reading, TEXT("a path"));
    }
    OutPath = Utf8(Reading.Value);
    return true;
}

// The ranges in the messages are written out by hand, so they must change together with the
// FHostOptions limits and the help text.
bool ApplyNumber(const FOptionReading& Reading, FHostOptions& Options, FString& OutError)
{
    switch (Reading.Option->Id)
    {
    case EOptionId::Fps:
    {
        int64 Fps = 0;
        if (!FStrictValueParse::Int64(Reading.Value, 1, FHostOptions::MaxFramesPerSecond, Fps, ENumberSyntax::Typed))
        {
            return BadValue(OutError, Reading, TEXT("a whole number of frames per second from 1 to 1000"));
        }
        Options.FramesPerSecond = static_cast<int32>(Fps);
        return true;
    }
    case EOptionId::TimeScale:
        if (!FStrictValueParse::Double(Reading.Value, FHostOptions::MinTimeScale, FHostOptions::MaxTimeScale,
                                       Options.TimeScale, ENumberSyntax::Typed))
        {
            return BadValue(OutError, Reading, TEXT("a factor from 0.001 to 1000000"));
        }
        return true;
    // Stands for --duration, the one remaining id that Apply sends here. Another numeric option
    // needs its own case above, or it would be stored as a duration.
    default:
    {
        double Seconds = 0.0;
        // The range begins at 0 and the second test excludes 0 itself, so 0.5 passes and 0 is a
        // bad value.
        if (!FStrictValueParse::Double(Reading.Value, 0.0, FHostOptions::MaxSeconds, Seconds, ENumberSyntax::Typed) ||
            Seconds <= 0.0)
        {
            return BadValue(OutError, Reading, TEXT("a number of game seconds above 0"));
        }
        Options.DurationSeconds = Seconds;
        return true;
    }
    }
}

bool ReadStartTime(const FOptionReading& Reading, FHostOptions& Options, FString& OutError)
{
    double UtcSeconds = 0.0;
    if (!FUtcTimeText::Parse(*Utf8(Reading.Value), UtcSeconds))
    {
        return BadValue(OutError, Reading, TEXT("a UTC time like 2026-12-31T18:00:00Z"));
    }
    // Setting the optional is what makes GetCalendarStart prefer this time over the script
    // default; a time of 0 seconds counts as set too.
    Options.StartUtcSeconds = UtcSeconds;
    return true;
}

// False with the error set when the value is bad.
bool Apply(const FOptionReading& Reading, FHostOptions& Options, FString& OutError)
{
    switch (Reading.Option->Id)
    {
    case EOptionId::Ini:
        return ReadPath(Reading, Options.IniPath, OutError);
    case EOptionId::Modules:
        return ReadPath(Reading, Options.ModuleDirectory, OutError);
    case EOptionId::Script:
        // ReadPath stores no empty path, so a non-empty one means the option came before.
        if (!Options.ScriptPath.IsEmpty())
        {
            OutError = TEXT("--script given twice; run one script (use --exec for single lines)");
            return false;
        }
        return ReadPath(Reading, Options.ScriptPath, OutError);
    case EOptionId::Exec:
        Options.ExecLines.Add(Utf8(Reading.Value));
        return true;
    case EOptionId::Interactive:
        Options.bInteractive = true;
        return true;
    case EOptionId::Events:
        return ReadPath(Reading, Options.EventsPath, OutError);
    case EOptionId::StartTime:
        return ReadStartTime(Reading, Options, OutError);
    case EOptionId::Database:
        return ReadPath(Reading, Options.DatabasePath, OutError);
    case EOptionId::Fps:
    case EOptionId::TimeScale:
    case EOptionId::Duration:
        return ApplyNumber(Reading, Options, OutError);
    case EOptionId::Help:
    case EOptionId::Version:
        break;
    }
    return true;
}
} // namespace

// OutOptions changes only when the result is Run. Arguments are handled in order, and help or
// version ends the parse at once: "--help --bogus" prints the help, "--bogus --help" fails.
EHostOptionsAction FHostOptionsParser::Parse(int32 ArgCount, const char* const* Args, FHostOptions& OutOptions,
                                             FString& OutError)
{
    FHostOptions Options;
    FOptionReader Reader(ArgCount, Args, OutError);
    const FOptionInfo* RealTimeOption = nullptr;
    while (Reader.HasMore())
    {
        FOptionReading Reading;
        if (!Reader.Next(Reading) || !Apply(Reading, Options, OutError))
        {
            return EHostOptionsAction::Fail;
        }
        if (Reading.Option->Id == EOptionId::Help)
        {
            return EHostOptionsAction::PrintHelp;
        }
        if (Reading.Option->Id == EOptionId::Version)
        {
            return EHostOptionsAction::PrintVersion;
        }
        if (Reading.Option->Id == EOptionId::TimeScale || Reading.Option->Id == EOptionId::Duration)
        {
            // Judged only after the loop, because a later --interactive can still make the option
            // acceptable. With both given, the last one is named in the message.
            RealTimeOption = Reading.Option;
        }
    }
    // Scripted lines run on the virtual clock, so these would be silently ignored.
    if (RealTimeOption && !Options.RunsConsole())
    {
        OutError = FString::Printf(TEXT("%s applies to the real-time console only, and --exec lines and scripts run "
                                        "on the virtual clock; add --interactive to go on in real time after them"),
                                   *Utf8(RealTimeOption->Name));
        return EHostOptionsAction::Fail;
    }
    OutOptions = std::move(Options);
    return EHostOptionsAction::Run;
}

TOptional<double> FHostOptions::GetCalendarStart() const
{
    // An unset result means that no calendar start was chosen, which happens only without scripted
    // lines. A given --start-time wins with or without them.
    if (StartUtcSeconds.IsSet() || !HasScriptedLines())
    {
        return StartUtcSeconds;
    }
    double DefaultStart = 0.0;
    FUtcTimeText::Parse(DefaultScriptStartTime, DefaultStart);
    return DefaultStart;
}

FString FHostOptionsParser::GetVersionText()
{
    return FString(TEXT("ptl-host ")) + Utf8(PTL_HOST_VERSION);
}

// The text repeats option names, limits, defaults and exit statuses that are set elsewhere, so a
// change to one of them must be made here too.
FString FHostOptionsParser::GetHelpText()
{
    return FString(
        TEXT("Usage: ptl-host [OPTION]...\n"
             "Runs the engine loop with the PlayTimeLimit module and a small demo game, and reads console\n"
             "commands from the terminal, from a pipe, from --exec lines or from a script.\n"
             "\n"
             "Options:\n"
             "  --ini PATH           engine configuration file (default: Config/DefaultEngine.ini of this\n"
             "                       repository, then of the current directory)\n"
             "  --modules DIR        where the module libraries lib<Name>.so are (default: the executable's\n"
             "                       directory)\n"
             "  --fps N              frames per second, 1 to 1000 (default 60); also the step of the\n"
             "                       virtual clock that scripts run on\n"
             "  --time-scale X       in real time, game time runs X times faster than the wall clock,\n"
             "                       0.001 to 1000000 (default 1)\n"
             "  --duration SECONDS   end the real-time run after this many game seconds; end of input\n"
             "                       does not end it then\n"
             "                       (these two need the real-time console: with --exec or --script,\n"
             "                       only together with --interactive)\n"
             "  --exec LINE          run one console line; may be repeated, runs in order before the script\n"
             "  --script FILE        run the console lines of FILE, one per line ('#' starts a comment)\n"
             "  --interactive        keep the console open after --exec lines and the script\n"
             "  --events FILE        write the session's events to FILE as JSON Lines ('-': standard\n"
             "                       output, and the transcript goes to standard error)\n"
             "  --start-time UTC     the calendar time at game time 0, e.g. 2026-12-31T18:00:00Z; the\n"
             "                       calendar then follows game time (default for --exec lines and\n"
             "                       scripts: 2026-12-31T18:00:00Z; otherwise the system clock)\n"
             "  --database PATH      the play-time ledger's database file, in place of [PlayTimeLedger]\n"
             "                       Database= of the configuration\n"
             "  --version            print the version and exit\n"
             "  -h, --help           print this help and exit\n"
             "\n"
             "--exec lines and scripts run on a virtual clock: 'wait SECONDS' lets game time pass frame by\n"
             "frame without sleeping, so every run prints the same. Without them, or with --interactive,\n"
             "the console runs in real time. Type 'help' at the console for its commands.\n"
             "\n"
             "Exit status: 0 after quit, end of input or --duration; 1 when start-up fails (missing\n"
             "configuration file, module directory or module library, unreadable script, a restart\n"
             "that cannot load the modules again) or the event log cannot be written; 2 for a bad\n"
             "option; 130 after SIGINT (Ctrl-C) and 143 after SIGTERM, once shut down cleanly.\n"));
}
