// The host commands about the session itself: help, quit, time, wait, log, echo (restart is in
// RestartCommand.cpp).
#include "CalendarClock.h"
#include "CalendarTimeText.h"
#include "CommandArguments.h"
#include "DemoGame.h"
#include "Exec/ConsoleSubCommandTable.h"
#include "Exec/SelfRegisteringExec.h"
#include "FrameLoop.h"
#include "GameClock.h"
#include "GameTimeText.h"
#include "HostCommand.h"
#include "Logging/LogCategory.h"
#include "Logging/LogCategoryRegistry.h"
#include "Logging/OutputDevice.h"
#include "Time/PlatformTime.h"

namespace
{
// A longer wait is almost surely a typing error; Ctrl-C still ends any wait.
constexpr double MaxWaitSeconds = 1e7;

// Returns text as long as Width or longer unchanged, so a column never cuts its content; the
// widths passed here are the longest entry's, which lines up what follows.
FString PadRight(const TCHAR* Text, int32 Width)
{
    FString Padded(Text);
    while (Padded.Len() < Width)
    {
        Padded += TEXT(' ');
    }
    return Padded;
}

// One line per sub-command: "  PlayTimeLimit SETUSERLIMITS [Sub=NAME] N FLAG MINUTES  look up ...".
void LogSubCommands(const IConsoleSubCommands& Table, FOutputDevice& Output)
{
    // Two passes are needed because the column width is known only after each usage has been
    // built. Usages[Index] stays paired with table entry Index, which the second pass relies on to
    // fetch the summary.
    TArray<FString> Usages;
    int32 UsageWidth = 0;
    for (int32 Index = 0; Index < Table.Num(); ++Index)
    {
        const FConsoleSubCommandText& Text = Table.GetEntryText(Index);
        FString Usage = FString(Table.GetCommandWord()) + TEXT(" ") + Text.Word;
        if (*Text.Arguments)
        {
            Usage += FString(TEXT(" ")) + Text.Arguments;
        }
        UsageWidth = Usage.Len() > UsageWidth ? Usage.Len() : UsageWidth;
        Usages.Add(std::move(Usage));
    }
    for (int32 Index = 0; Index < Usages.Num(); ++Index)
    {
        Output.Log(FString(TEXT("  ")) + PadRight(*Usages[Index], UsageWidth) + TEXT("  ") +
                   Table.GetEntryText(Index).Summary);
    }
}

// With a scale of 2 on a real-time clock this gives "real time x2"; %g drops trailing zeros, so
// 1.5 shows as x1.5.
FString DescribeClock(const FGameClock& Clock)
{
    if (Clock.IsVirtual())
    {
        return FString(TEXT("virtual clock"));
    }
    return FString::Printf(TEXT("real time x%g"), Clock.GetTimeScale());
}
} // namespace

// Measures the whole table before printing, since the summaries start in one column. The longest
// syntax is login's, 42 characters, so with two blanks on either side each summary starts after 46
// characters. The engine's sub-command tables follow, each aligned on its own width.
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
    for (const IConsoleSubCommands* Table : FSelfRegisteringExec::GetAllSubCommands())
    {
        LogSubCommands(*Table, Output);
    }
    return EHostCommandResult::Done;
}

EHostCommandResult HostCommands::Quit(FHostCommandContext& Context, const TCHAR* Arguments)
{
    if (!FCommandArguments(Arguments).IsAtEnd())
    {
        return EHostCommandResult::BadArguments;
    }
    // Only raises the flag: the command returns normally, and FHostConsole::IsQuitRequested passes
    // the flag to whoever feeds lines.
    Context.bQuitRequested = true;
    return EHostCommandResult::Done;
}

EHostCommandResult HostCommands::Time(FHostCommandContext& Context, const TCHAR* Arguments)
{
    if (!FCommandArguments(Arguments).IsAtEnd())
    {
        return EHostCommandResult::BadArguments;
    }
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
    // Both conditions must hold before anything runs: a missing, malformed or out-of-range number
    // fails the first, and an extra word, as in "wait 5 6", fails the second.
    if (!Words.NextDecimal(0.0, MaxWaitSeconds, Seconds) || !Words.IsAtEnd())
    {
        return EHostCommandResult::BadArguments;
    }
    const FGameClock& Clock = *Context.Clock;
    // Game seconds divided by the time scale give wall-clock seconds: "wait 60" at x2 is announced
    // as 30 seconds of real time.
    if (!Clock.IsVirtual())
    {
        // At the console a wait is not instant, and nothing typed meanwhile runs: say so up front.
        Context.Output->Logf(TEXT("Waiting %s of game time in real time (%s on the wall clock at x%g); lines typed "
                                  "meanwhile run after it"),
                             *FGenericPlatformTime::PrettyTime(Seconds),
                             *FGenericPlatformTime::PrettyTime(Seconds / Clock.GetTimeScale()), Clock.GetTimeScale());
    }
    Context.Frames->RunFor(Seconds);
    return EHostCommandResult::Done;
}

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
    // Checked before the name is interned or the registry touched, so a bad verbosity changes
    // nothing. Problem adds the accepted words to the usage line the console prints.
    if (bSetting && !ELogVerbosity::FromString(*VerbosityText, Verbosity))
    {
        Context.Problem =
            FString::Printf(TEXT("\"%s\" is no verbosity; use %s"), *VerbosityText, ELogVerbosity::DescribeAccepted());
        return EHostCommandResult::BadArguments;
    }
    if (!Words.IsAtEnd())
    {
        return EHostCommandResult::BadArguments;
    }
    FLogCategoryRegistry& Registry = FLogCategoryRegistry::Get();
    // Only a setting is remembered by name, so only a setting interns one; a look-up of a name no code
    // has made finds nothing without growing the name table.
    FName Category;
    if (bSetting)
    {
        Category = FName(CategoryText);
        // False means no such category is loaded yet; the registry keeps the setting under the
        // name, and returning here skips the look-up, which would only report it missing.
        if (!Registry.SetVerbosity(Category, Verbosity))
        {
            Context.Output->Logf(TEXT("No log category %s is loaded; it will start at %s when it is"), *CategoryText,
                                 ELogVerbosity::ToString(Verbosity));
            return EHostCommandResult::Done;
        }
    }
    // After a setting, Category is already filled in above; for a look-up, FindExisting fills it,
    // and when that fails Registry.Find is not called with an empty name.
    const FLogCategoryBase* Found =
        (bSetting || FName::FindExisting(CategoryText, Category)) ? Registry.Find(Category) : nullptr;
    if (!Found)
    {
        Context.Output->Logf(TEXT("No log category %s is loaded"), *CategoryText);
        return EHostCommandResult::Done;
    }
    // Reads the verbosity back from the category itself, so after a setting the reply shows the
    // value in force, not the word typed.
    Context.Output->Logf(TEXT("%s is at %s"), *Found->GetCategoryName().ToString(),
                         ELogVerbosity::ToString(Found->GetVerbosity()));
    return EHostCommandResult::Done;
}

EHostCommandResult HostCommands::Echo(FHostCommandContext& Context, const TCHAR* Arguments)
{
    // Takes the text raw instead of word by word, so quotes and inner blanks are printed as typed;
    // only the outer blanks go.
    Context.Output->Log(FCommandArguments(Arguments).Rest());
    return EHostCommandResult::Done;
}
