/*
 * Feeds argument lists to the command-line parser and checks the action it returns, the options it
 * fills in and the reason it gives for a refusal. Each case is parsed into fresh objects, so
 * nothing carries over from one to the next. Besides single values, the tests cover rules that
 * span several options: whether the console runs, where the calendar starts, and which options are
 * refused next to a script.
 */
#include "HostOptions.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{
// The outcome of one parse held together: the returned action and both output arguments.
struct FParsed
{
    EHostOptionsAction Action;
    FHostOptions Options;
    FString Error;
};

// Parses the given arguments as if they had been typed after the program name. The Fail set at
// first is only a placeholder until Parse has returned.
FParsed ParseArgs(std::initializer_list<const char*> Arguments)
{
    // Element 0 is the program name, as in the argv of main, so the arguments under test start at
    // index 1.
    std::vector<const char*> Args = {"ptl-host"};
    Args.insert(Args.end(), Arguments.begin(), Arguments.end());
    FParsed Parsed{EHostOptionsAction::Fail, FHostOptions(), FString()};
    Parsed.Action =
        FHostOptionsParser::Parse(static_cast<int32>(Args.size()), Args.data(), Parsed.Options, Parsed.Error);
    return Parsed;
}
} // namespace

TEST(HostOptionsTest, NoArgumentsRunTheConsoleWithTheDefaults)
{
    const FParsed Parsed = ParseArgs({});
    ASSERT_EQ(Parsed.Action, EHostOptionsAction::Run);
    // An empty path can only mean that the option was left out, because an explicit "--ini=" is
    // refused.
    EXPECT_TRUE(Parsed.Options.IniPath.IsEmpty());
    EXPECT_TRUE(Parsed.Options.ModuleDirectory.IsEmpty());
    EXPECT_EQ(Parsed.Options.FramesPerSecond, 60);
    EXPECT_EQ(Parsed.Options.TimeScale, 1.0);
    // A duration that was not given stays an unset optional rather than 0, and 0 is refused as a
    // typed value.
    EXPECT_FALSE(Parsed.Options.DurationSeconds.IsSet());
    EXPECT_TRUE(Parsed.Options.RunsConsole());
}

TEST(HostOptionsTest, EveryOptionIsReadInBothSpellings)
{
    // --interactive is needed for more than its own check: with --script but without it,
    // --time-scale and --duration would be refused and neither parse would reach Run.
    const FParsed Spaced = ParseArgs({"--ini", "a.ini", "--modules", "mods", "--fps", "30", "--time-scale", "2.5",
                                      "--duration", "90", "--script", "s.script", "--interactive", "--events", "-",
                                      "--start-time", "2027-01-01T03:59:59Z", "--database", "t/ledger.db"});
    const FParsed Joined = ParseArgs({"--ini=a.ini", "--modules=mods", "--fps=30", "--time-scale=2.5", "--duration=90",
                                      "--script=s.script", "--interactive", "--events=-",
                                      "--start-time=2027-01-01T03:59:59Z", "--database=t/ledger.db"});
    for (const FParsed* Parsed : {&Spaced, &Joined})
    {
        // A refused parse ends the test here with the parser's reason, instead of adding a
        // mismatch for each field below.
        ASSERT_EQ(Parsed->Action, EHostOptionsAction::Run) << Parsed->Error.ToUtf8().Get();
        EXPECT_EQ(Parsed->Options.IniPath, Utf16("a.ini"));
        EXPECT_EQ(Parsed->Options.ModuleDirectory, Utf16("mods"));
        EXPECT_EQ(Parsed->Options.FramesPerSecond, 30);
        EXPECT_EQ(Parsed->Options.TimeScale, 2.5);
        ASSERT_TRUE(Parsed->Options.DurationSeconds.IsSet());
        EXPECT_EQ(Parsed->Options.DurationSeconds.GetValue(), 90.0);
        EXPECT_EQ(Parsed->Options.ScriptPath, Utf16("s.script"));
        EXPECT_TRUE(Parsed->Options.bInteractive);
        EXPECT_TRUE(Parsed->Options.RunsConsole());
        // A lone dash counts as a value, even in the spaced form where it could look like the
        // start of another option.
        EXPECT_EQ(Parsed->Options.EventsPath, Utf16("-"));
        ASSERT_TRUE(Parsed->Options.GetCalendarStart().IsSet());
        // 2026-12-31T18:00:00Z is 1798740000 in Unix seconds; 9 h 59 min 59 s later adds 35999,
        // which gives 1798775999.
        EXPECT_EQ(Parsed->Options.GetCalendarStart().GetValue(), 1798775999.0);
        EXPECT_EQ(Parsed->Options.DatabasePath, Utf16("t/ledger.db"));
    }
}

TEST(HostOptionsTest, NumbersMayCarryATypedPlusSign)
{
    // A sign and an exponent may be combined: +9e1 is 9 times 10, so the duration is 90.
    const FParsed Parsed = ParseArgs({"--fps=+30", "--time-scale", "+2.5", "--duration", "+9e1"});
    ASSERT_EQ(Parsed.Action, EHostOptionsAction::Run) << Parsed.Error.ToUtf8().Get();
    EXPECT_EQ(Parsed.Options.FramesPerSecond, 30);
    EXPECT_EQ(Parsed.Options.TimeScale, 2.5);
    ASSERT_TRUE(Parsed.Options.DurationSeconds.IsSet());
    EXPECT_EQ(Parsed.Options.DurationSeconds.GetValue(), 90.0);
}

// GetCalendarStart returns Unix seconds, or nothing when the system clock is to be used. A typed
// --start-time is used with or without a script. Failing that, --script or --exec selects the
// fixed start, even together with --interactive. Only when none of the three is given does the
// result stay unset.
TEST(HostOptionsTest, TheCalendarFollowsGameTimeFromAFixedStartInScriptsAndTheSystemClockOtherwise)
{
    constexpr double DefaultScriptStart = 1798740000.0; // 2026-12-31T18:00:00Z
    // The epoch row expects a set value of 0.0, so zero must not be taken for "no start". The leap
    // day row adds 59 days and 12 hours (5097600 + 43200) to the start of 2000 at 946684800, which
    // gives 951825600.
    const struct
    {
        std::initializer_list<const char*> Args;
        TOptional<double> Expected;
    } Cases[] = {
        {{}, TOptional<double>()},
        {{"--interactive"}, TOptional<double>()},
        {{"--script", "s"}, DefaultScriptStart},
        {{"--exec", "time", "--interactive"}, DefaultScriptStart},
        {{"--start-time", "1970-01-01T00:00:00Z"}, 0.0},
        {{"--start-time", "2000-02-29T12:00:00Z", "--script", "s"}, 951825600.0},
    };
    for (const auto& Case : Cases)
    {
        std::vector<const char*> Args = {"ptl-host"};
        Args.insert(Args.end(), Case.Args.begin(), Case.Args.end());
        FHostOptions Options;
        FString Error;
        ASSERT_EQ(FHostOptionsParser::Parse(static_cast<int32>(Args.size()), Args.data(), Options, Error),
                  EHostOptionsAction::Run);
        const TOptional<double> Start = Options.GetCalendarStart();
        // Presence is compared first and ends the test on a mismatch, because reading the value of
        // an unset optional is not allowed.
        ASSERT_EQ(Start.IsSet(), Case.Expected.IsSet()) << Args.size();
        if (Start.IsSet())
        {
            EXPECT_EQ(Start.GetValue(), Case.Expected.GetValue());
        }
    }
}

TEST(HostOptionsTest, ExecLinesKeepTheirOrderAndScriptsEndTheRunUnlessInteractive)
{
    // Both spellings of --exec feed one list in command-line order, and a line with a blank in it
    // stays one entry because it is one argument.
    const FParsed Parsed = ParseArgs({"--exec", "users", "--exec=wait 5", "--exec", "PlayTimeLimit DUMP"});
    ASSERT_EQ(Parsed.Action, EHostOptionsAction::Run);
    ASSERT_EQ(Parsed.Options.ExecLines.Num(), 3);
    EXPECT_EQ(Parsed.Options.ExecLines[0], Utf16("users"));
    EXPECT_EQ(Parsed.Options.ExecLines[1], Utf16("wait 5"));
    EXPECT_EQ(Parsed.Options.ExecLines[2], Utf16("PlayTimeLimit DUMP"));
    // Exec lines alone end the run without a console, and so does a script alone, as the next
    // check shows.
    EXPECT_FALSE(Parsed.Options.RunsConsole());
    EXPECT_FALSE(ParseArgs({"--script", "x"}).Options.RunsConsole());
}

TEST(HostOptionsTest, HelpAndVersionActWhereTheyStand)
{
    // Arguments are taken from left to right, and the first help, version or error decides the
    // outcome.
    EXPECT_EQ(ParseArgs({"--help"}).Action, EHostOptionsAction::PrintHelp);
    EXPECT_EQ(ParseArgs({"-h"}).Action, EHostOptionsAction::PrintHelp);
    EXPECT_EQ(ParseArgs({"--version"}).Action, EHostOptionsAction::PrintVersion);
    // Anything after them is not looked at; a bad option before them still fails.
    EXPECT_EQ(ParseArgs({"--fps", "30", "--help", "--bogus"}).Action, EHostOptionsAction::PrintHelp);
    // The unknown option comes first here, so its failure wins over the help request behind it.
    EXPECT_EQ(ParseArgs({"--bogus", "--help"}).Action, EHostOptionsAction::Fail);
}

// The rows cover unknown names, missing values, numbers out of range, clashes between options and
// malformed times. "--ini" at the end has no value at all, while "--ini=" has an empty one, and
// the two give different messages. Clashes are found in either order, so that check cannot depend
// on what was read first.
TEST(HostOptionsTest, BadOptionsAndValuesFailWithAReason)
{
    // Among the times, 2026-02-29 fails because 2026 is not a leap year, hour 24 and second 60 are
    // out of range, and an offset such as +01:00 is refused because only a closing Z is taken.
    // Missing seconds and stray characters at either end fail too.
    const struct
    {
        std::initializer_list<const char*> Args;
        const char* ErrorPart;
    } Cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--fps-max=3"}, "unknown option '--fps-max=3'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--ini"}, "option --ini needs a value"},
        {{"--ini="}, "bad value '' for --ini"},
        {{"--interactive=yes"}, "option --interactive takes no value"},
        {{"--fps", "0"}, "bad value '0' for --fps"},
        {{"--fps", "1001"}, "bad value '1001' for --fps"},
        {{"--fps", "sixty"}, "bad value 'sixty' for --fps"},
        {{"--fps", " 30"}, "bad value ' 30' for --fps"},
        {{"--fps", "0x1E"}, "bad value '0x1E' for --fps"},
        {{"--time-scale", "0"}, "bad value '0' for --time-scale"},
        {{"--time-scale", "-2"}, "bad value '-2' for --time-scale"},
        {{"--time-scale", "inf"}, "bad value 'inf' for --time-scale"},
        {{"--duration", "0"}, "bad value '0' for --duration"},
        {{"--duration", "1e10"}, "bad value '1e10' for --duration"},
        {{"--script", "a", "--script", "b"}, "--script given twice"},
        // The virtual clock of scripted lines would ignore these; with --interactive (the both-spellings
        // test above) they apply after the scripted lines.
        {{"--script", "a", "--time-scale", "600"}, "--time-scale applies to the real-time console only"},
        {{"--duration", "60", "--script", "a"}, "--duration applies to the real-time console only"},
        {{"--exec", "users", "--duration=60"}, "--duration applies to the real-time console only"},
        {{"--database="}, "bad value '' for --database"},
        {{"--start-time"}, "option --start-time needs a value"},
        {{"--start-time", "2026-12-31 18:00:00"}, "bad value '2026-12-31 18:00:00' for --start-time: expected a UTC"},
        {{"--start-time", "2026-12-31T18:00:00"}, "bad value '2026-12-31T18:00:00' for --start-time"},
        {{"--start-time", "2026-12-31T18:00:00+01:00"}, "bad value '2026-12-31T18:00:00+01:00' for --start-time"},
        {{"--start-time", "2026-12-31T18:00Z"}, "bad value '2026-12-31T18:00Z' for --start-time"},
        {{"--start-time", "2026-02-29T18:00:00Z"}, "bad value '2026-02-29T18:00:00Z' for --start-time"},
        {{"--start-time", "2026-12-31T24:00:00Z"}, "bad value '2026-12-31T24:00:00Z' for --start-time"},
        {{"--start-time", "2026-12-31T18:00:60Z"}, "bad value '2026-12-31T18:00:60Z' for --start-time"},
        {{"--start-time", " 2026-12-31T18:00:00Z"}, "bad value ' 2026-12-31T18:00:00Z' for --start-time"},
        {{"--start-time", "2026-12-31T18:00:00Zx"}, "bad value '2026-12-31T18:00:00Zx' for --start-time"},
        {{"--start-time", "now"}, "bad value 'now' for --start-time"},
    };
    // Parse is called directly here because the rows hold ready-made initializer lists, which are
    // copied in behind the program name.
    for (const auto& Case : Cases)
    {
        std::vector<const char*> Args = {"ptl-host"};
        Args.insert(Args.end(), Case.Args.begin(), Case.Args.end());
        FHostOptions Options;
        FString Error;
        EXPECT_EQ(FHostOptionsParser::Parse(static_cast<int32>(Args.size()), Args.data(), Options, Error),
                  EHostOptionsAction::Fail)
            << Case.ErrorPart;
        // Only part of the message is compared, so text may follow it. The temporary string behind
        // the raw pointer lives until the end of the full expression, long enough for the call.
        EXPECT_TRUE(Error.Contains(*Utf16(Case.ErrorPart))) << Error.ToUtf8().Get();
    }
}

TEST(HostOptionsTest, HelpNamesEveryOptionAndTheExitStatuses)
{
    const FString Help = FHostOptionsParser::GetHelpText();
    // Nothing ties this list to the parser, so a new option has to be added here as well for its
    // help text to be checked. 130 is the exit status after an interrupt, 128 plus 2.
    for (const char* Word :
         {"--ini", "--modules", "--fps", "--time-scale", "--duration", "--exec", "--script", "--interactive",
          "--events", "--start-time", "--database", "--version", "--help", "130", "Exit status"})
    {
        EXPECT_TRUE(Help.Contains(*Utf16(Word))) << Word;
    }
    // Only the program name and the blank after it are fixed; the version behind them may change
    // freely.
    EXPECT_TRUE(FHostOptionsParser::GetVersionText().StartsWith(TEXT("ptl-host ")));
}
