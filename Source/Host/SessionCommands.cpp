// The host commands about the session itself: help, quit, time, wait, log, echo (restart is in
// RestartCommand.cpp).
#include "CalendarClock.h"
#include "CalendarTimeText.h"
#include "CommandArguments.h"
#include "DemoGame.h"
#include "FrameLoop.h"
#include "GameClock.h"
#include "GameTimeText.h"
#include "HostCommand.h"
#include "Logging/LogCategory.h"
#include "Logging/LogCategoryRegistry.h"
#include "Logging/OutputDevice.h"

namespace
{
// A longer wait is almost surely a typing error; Ctrl-C still ends any wait.
constexpr double MaxWaitSeconds = 1e7;

// Appends spaces until the text is Width characters long; text that is already longer comes back
// whole, never cut, so a caller that measures the widest entry first gets straight columns.
FString PadRight(const TCHAR* Text, int32 Width)
{
    FString Padded(Text);
    while (Padded.Len() < Width)
    {
        Padded += TEXT(' ');
    }
    return Padded;
}

// The time scale is shown only for a clock that is not virtual; %g drops trailing zeros, so a
// scale of 2 reads "real time x2" and 1.5 reads "real time x1.5".
FString DescribeClock(const FGameClock& Clock)
{
    if (Clock.IsVirtual())
    {
        return FString(TEXT("virtual clock"));
    }
    return FString::Printf(TEXT("real time x%g"), Clock.GetTimeScale());
}
} // namespace

// Prints two tables, each in two passes: the first pass finds the widest syntax, the second pads
// every row to it. Any argument is refused before anything is printed.
EHostCommandResult HostCommands::Help(FHostCommandContext& Context, const TCHAR* Arguments)
{
    if (!FCommandArguments(Arguments).IsAtEnd())
    {
        return EHostCommandResult::BadArguments;
    }
    int32 NumCommands = 0;
    const FHostCommand* Commands = FHostCommand::GetAll(NumCommands);
    int32 SyntaxWidth = 0;
    for (int32 Index = 0; Index < NumCommands; ++Index)
    {
        const int32 Length = FCString::Strlen(Commands[Index].Syntax);
        // With syntaxes of 4 and 11 characters the width ends at 11, so the shorter one gets 7
        // spaces and both summaries start in the same column.
        SyntaxWidth = Length > SyntaxWidth ? Length : SyntaxWidth;
    }
    FOutputDevice& Output = *Context.Output;
    Output.Log(TEXT("Host commands:"));
    for (int32 Index = 0; Index < NumCommands; ++Index)
    {
        Output.Log(FString(TEXT("  ")) + PadRight(Commands[Index].Syntax, SyntaxWidth) + TEXT("  ") +
                   Commands[Index].Summary);
    }
    Output.Log(TEXT("Any other line goes to the engine's console commands, for example:"));
    Output.Log(TEXT("  PlayTimeLimit DUMP"));
    Output.Log(TEXT("  PlayTimeLimit NOTIFYNOW"));
    Output.Log(TEXT("  PlayTimeLimit SETUSERLIMITS [Sub=NAME] N FLAG MINUTES"));
    const TArray<FDemoConsoleCommand> LedgerCommands = Context.Game->GetLedgerCommands();
    // Without ledger commands the help ends here, so no heading is printed above an empty table.
    if (LedgerCommands.IsEmpty())
    {
        return EHostCommandResult::Done;
    }
    int32 LedgerSyntaxWidth = 0;
    for (const FDemoConsoleCommand& Command : LedgerCommands)
    {
        LedgerSyntaxWidth = Command.Syntax.Len() > LedgerSyntaxWidth ? Command.Syntax.Len() : LedgerSyntaxWidth;
    }
    Output.Log(TEXT("The play-time ledger's commands (N is a local user number):"));
    for (const FDemoConsoleCommand& Command : LedgerCommands)
    {
        Output.Log(FString(TEXT("  ")) + PadRight(*Command.Syntax, LedgerSyntaxWidth) + TEXT("  ") + Command.Summary);
    }
    return EHostCommandResult::Done;
}

EHostCommandResult HostCommands::Quit(FHostCommandContext& Context, const TCHAR* Arguments)
{
    if (!FCommandArguments(Arguments).IsAtEnd())
    {
        return EHostCommandResult::BadArguments;
    }
    // Only leaves a request in the context; the command itself stops nothing and returns like any
    // other.
    Context.bQuitRequested = true;
    return EHostCommandResult::Done;
}

EHostCommandResult HostCommands::Time(FHostCommandContext& Context, const TCHAR* Arguments)
{
    if (!FCommandArguments(Arguments).IsAtEnd())
    {
        return EHostCommandResult::BadArguments;
    }
    // Read once, so the formatted time and the plain seconds in the line below describe the same
    // instant.
    const double Seconds = Context.Clock->GetSeconds();
    Context.Output->Logf(TEXT("Game time %s (%.2f s, frame %lld, %s)"), *FormatGameTime(Seconds), Seconds,
                         static_cast<long long>(Context.Frames->GetFrameCount()), *DescribeClock(*Context.Clock));
    Context.Output->Logf(TEXT("Local time %s"),
                         *FormatCalendarTime(Context.Calendar->GetUtcSeconds(), Context.Game->GetCalendar()));
    return EHostCommandResult::Done;
}

EHostCommandResult HostCommands::Wait(FHostCommandContext& Context, const TCHAR* Arguments)
{
    FCommandArguments Words(Arguments);
    double Seconds = 0.0;
    // Exactly one number from 0 to MaxWaitSeconds is accepted. The IsAtEnd test refuses left-over
    // words, so "5 10" is a bad argument rather than a wait of 5 seconds.
    if (!Words.NextDecimal(0.0, MaxWaitSeconds, Seconds) || !Words.IsAtEnd())
    {
        return EHostCommandResult::BadArguments;
    }
    // The frames run inside this call, so the command reports Done only after RunFor has returned.
    Context.Frames->RunFor(Seconds);
    return EHostCommandResult::Done;
}

// One word asks for a category's verbosity, two words set it. Both forms end in the same report
// line when the category is found.
EHostCommandResult HostCommands::Log(FHostCommandContext& Context, const TCHAR* Arguments)
{
    FCommandArguments Words(Arguments);
    FString CategoryText;
    FString VerbosityText;
    if (!Words.NextWord(CategoryText))
    {
        return EHostCommandResult::BadArguments;
    }
    const bool bSetting = Words.NextWord(VerbosityText);
    ELogVerbosity::Type Verbosity = ELogVerbosity::Log;
    // Both words and the end of the line are checked before the registry is touched, so a mistyped
    // verbosity changes nothing. Without a second word the initial Log value is never used.
    if ((bSetting && !ELogVerbosity::FromString(*VerbosityText, Verbosity)) || !Words.IsAtEnd())
    {
        return EHostCommandResult::BadArguments;
    }
    const FName Category(CategoryText);
    FLogCategoryRegistry& Registry = FLogCategoryRegistry::Get();
    // A failed set is answered as a category that is not loaded yet, and counts as Done because
    // the arguments themselves were well formed.
    if (bSetting && !Registry.SetVerbosity(Category, Verbosity))
    {
        Context.Output->Logf(TEXT("No log category %s is loaded; it will start at %s when it is"), *CategoryText,
                             ELogVerbosity::ToString(Verbosity));
        return EHostCommandResult::Done;
    }
    // Looked up again after a set, so the report shows the verbosity the category holds now
    // instead of repeating the typed word.
    const FLogCategoryBase* Found = Registry.Find(Category);
    if (!Found)
    {
        Context.Output->Logf(TEXT("No log category %s is loaded"), *CategoryText);
        return EHostCommandResult::Done;
    }
    Context.Output->Logf(TEXT("%s is at %s"), *Found->GetCategoryName().ToString(),
                         ELogVerbosity::ToString(Found->GetVerbosity()));
    return EHostCommandResult::Done;
}

EHostCommandResult HostCommands::Echo(FHostCommandContext& Context, const TCHAR* Arguments)
{
    // Takes the rest of the line as it is, so unlike the other commands here it has no bad
    // arguments.
    Context.Output->Log(FCommandArguments(Arguments).Rest());
    return EHostCommandResult::Done;
}
