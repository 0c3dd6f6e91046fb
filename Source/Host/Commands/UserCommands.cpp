// The host commands about the demo game's users: login, logout, register, unregister, users, their
// activity (away, back, pause, resume), and the game-exit request. They hand the work to the demo
// game, which reports what it did.
#include "CommandArguments.h"
#include "DemoGame.h"
#include "DemoUserEntry.h"
#include "HostCommand.h"
#include "Logging/OutputDevice.h"
#include "Strings/Char.h"
#include "Strings/StrictValueParse.h"

#include <cmath>

namespace
{
// Local user numbers beyond what the identity service takes are refused there, with its own message.
constexpr int32 MaxUserNum = 1000;

// Digits with an optional sign, whatever their value.
bool LooksLikeWholeNumber(const FString& Word)
{
    // A sign is skipped only when something follows it, so a lone "-" is tested as a character, is
    // no digit and fails. "-5" passes here, so ReadLoginOptions answers it with the range of
    // MINUTES rather than with the syntax alone.
    const int32 First = (Word.Len() > 1 && (Word[0] == TEXT('-') || Word[0] == TEXT('+'))) ? 1 : 0;
    for (int32 Index = First; Index < Word.Len(); ++Index)
    {
        if (!FChar::IsDigit(Word[Index]))
        {
            return false;
        }
    }
    return Word.Len() > First;
}

// The optional words after the name, in either order.
bool ReadLoginOptions(FCommandArguments& Words, int32& OutMinutes, bool& bOutLimited, FString& OutProblem)
{
    // Each kind of option may come once. The flags decide what a word is still allowed to be,
    // which gives either order without a fixed position: "30 limited" and "limited 30" read alike.
    bool bHaveMinutes = false;
    bool bHaveLimit = false;
    FString Word;
    while (Words.NextWord(Word))
    {
        if (!bHaveMinutes && LooksLikeWholeNumber(Word))
        {
            // A number out of range ends the read with its own message; it is not tried as a limit
            // word. "-5" looks like a number, fails the minimum of 0 and produces the text below.
            if (!FStrictValueParse::Int32(Word, 0, FDemoUserEntry::MaxMinutes, OutMinutes, ENumberSyntax::Typed))
            {
                OutProblem = FString::Printf(TEXT("MINUTES is a whole number from 0 to %d, not %s"),
                                             FDemoUserEntry::MaxMinutes, *Word);
                return false;
            }
            bHaveMinutes = true;
        }
        else if (!bHaveLimit && FDemoUserEntry::ParseLimit(Word, bOutLimited))
        {
            bHaveLimit = true;
        }
        else
        {
            // Reached by a word that fits no option still open, such as a second limit word.
            // OutProblem stays untouched, so the console then prints only the syntax.
            return false;
        }
    }
    return true;
}

// Arguments that are one local user number and nothing else.
bool ReadUserNum(const TCHAR* Arguments, int32& OutUserNum)
{
    // The IsAtEnd test turns "logout 1 2" into bad arguments. OutUserNum may already hold 1 by
    // then, so callers use it only after true.
    FCommandArguments Words(Arguments);
    return Words.NextInt(0, MaxUserNum, OutUserNum) && Words.IsAtEnd();
}

// Logout, register, unregister and match-end: one local user number, handed to the demo game.
EHostCommandResult RunForUserNum(FHostCommandContext& Context, const TCHAR* Arguments,
                                 bool (IDemoGame::*Operation)(int32))
{
    int32 UserNum = 0;
    if (!ReadUserNum(Arguments, UserNum))
    {
        return EHostCommandResult::BadArguments;
    }
    (Context.Game->*Operation)(UserNum);
    // The operation's bool is dropped: Done says only that the arguments were good. The game
    // reports a refusal itself, and the console still counts the line as handled.
    return EHostCommandResult::Done;
}

// Away, back, pause and resume: one local user number and the state the command names.
EHostCommandResult RunForUserNum(FHostCommandContext& Context, const TCHAR* Arguments,
                                 bool (IDemoGame::*Operation)(int32, bool), bool bState)
{
    // Same contract as the overload above; the extra bState argument picks this one, so one game
    // function serves two commands, such as away with true and back with false.
    int32 UserNum = 0;
    if (!ReadUserNum(Arguments, UserNum))
    {
        return EHostCommandResult::BadArguments;
    }
    (Context.Game->*Operation)(UserNum, bState);
    return EHostCommandResult::Done;
}

FString FormatRate(float Rate)
{
    // NaN is caught first, because the percent format would print it as text and not as a number.
    // A rate of 0.5 becomes "50%".
    return std::isnan(Rate) ? FString(TEXT("n/a")) : FString::Printf(TEXT("%.0f%%"), static_cast<double>(Rate) * 100.0);
}

FString Pad(const FString& Text, int32 Width)
{
    FString Padded = Text;
    while (Padded.Len() < Width)
    {
        Padded += TEXT(' ');
    }
    return Padded;
}
} // namespace

EHostCommandResult HostCommands::Login(FHostCommandContext& Context, const TCHAR* Arguments)
{
    // The reads run left to right and stop at the first failure, so each word is taken in the
    // order of the syntax. "login 0 Ann" leaves Minutes at 0 and bLimited at true. The game is
    // called only when the whole line parsed.
    FCommandArguments Words(Arguments);
    int32 UserNum = 0;
    FString Name;
    int32 Minutes = 0;
    bool bLimited = true;
    // Any number goes through, so the game answers -1 with the valid range as it answers 8.
    if (!Words.NextInt(INT32_MIN, INT32_MAX, UserNum) || !Words.NextWord(Name) || Name.IsEmpty() ||
        !ReadLoginOptions(Words, Minutes, bLimited, Context.Problem))
    {
        return EHostCommandResult::BadArguments;
    }
    Context.Game->LoginUser(UserNum, Name, Minutes, bLimited);
    return EHostCommandResult::Done;
}

EHostCommandResult HostCommands::Logout(FHostCommandContext& Context, const TCHAR* Arguments)
{
    return RunForUserNum(Context, Arguments, &IDemoGame::LogoutUser);
}

EHostCommandResult HostCommands::Register(FHostCommandContext& Context, const TCHAR* Arguments)
{
    return RunForUserNum(Context, Arguments, &IDemoGame::RegisterUser);
}

EHostCommandResult HostCommands::Unregister(FHostCommandContext& Context, const TCHAR* Arguments)
{
    return RunForUserNum(Context, Arguments, &IDemoGame::UnregisterUser);
}

EHostCommandResult HostCommands::Away(FHostCommandContext& Context, const TCHAR* Arguments)
{
    return RunForUserNum(Context, Arguments, &IDemoGame::SetUserAway, true);
}

EHostCommandResult HostCommands::Back(FHostCommandContext& Context, const TCHAR* Arguments)
{
    return RunForUserNum(Context, Arguments, &IDemoGame::SetUserAway, false);
}

EHostCommandResult HostCommands::Pause(FHostCommandContext& Context, const TCHAR* Arguments)
{
    return RunForUserNum(Context, Arguments, &IDemoGame::SetUserPaused, true);
}

EHostCommandResult HostCommands::Resume(FHostCommandContext& Context, const TCHAR* Arguments)
{
    return RunForUserNum(Context, Arguments, &IDemoGame::SetUserPaused, false);
}

EHostCommandResult HostCommands::MatchEnd(FHostCommandContext& Context, const TCHAR* Arguments)
{
    return RunForUserNum(Context, Arguments, &IDemoGame::EndMatch);
}

EHostCommandResult HostCommands::Users(FHostCommandContext& Context, const TCHAR* Arguments)
{
    if (!FCommandArguments(Arguments).IsAtEnd())
    {
        return EHostCommandResult::BadArguments;
    }
    const TArray<FDemoUserInfo> Users = Context.Game->GetUsers();
    FOutputDevice& Output = *Context.Output;
    // Printed before the list and without returning, so users who are logged in still appear while
    // the service is down.
    if (!Context.Game->IsPlayTimeServiceRunning())
    {
        Output.Log(TEXT("The play-time service is not running: nobody can be registered"));
    }
    if (Users.IsEmpty())
    {
        Output.Log(TEXT("No users are logged in"));
        return EHostCommandResult::Done;
    }
    // Starts at the length of the heading "Name", so short names cannot shift the columns; longer
    // names widen it.
    int32 NameWidth = 4;
    for (const FDemoUserInfo& User : Users)
    {
        NameWidth = User.Name.Len() > NameWidth ? User.Name.Len() : NameWidth;
    }
    Output.Log(FString(TEXT("   N  ")) + Pad(FString(TEXT("Name")), NameWidth) +
               TEXT("  Limit      Minutes  Rate  Warnings  Registered"));
    for (const FDemoUserInfo& User : Users)
    {
        // The field widths mirror the heading: the number takes 4, the limit 9 (the length of
        // "unlimited"), minutes 7, rate 4 and warnings 8. Change both together.
        Output.Log(FString::Printf(TEXT("%4d  %s  %-9s  %7d  %4s  %8d  %s"), User.LocalUserNum,
                                   *Pad(User.Name, NameWidth), User.bLimited ? TEXT("limited") : TEXT("unlimited"),
                                   User.PlayTimeMinutes, *FormatRate(User.RewardRate), User.NumWarnings,
                                   User.bRegistered ? TEXT("yes") : TEXT("no")));
    }
    return EHostCommandResult::Done;
}

EHostCommandResult HostCommands::ExitRequest(FHostCommandContext& Context, const TCHAR* Arguments)
{
    if (!FCommandArguments(Arguments).IsAtEnd())
    {
        return EHostCommandResult::BadArguments;
    }
    Context.Game->RequestGameExit();
    return EHostCommandResult::Done;
}
