/*
 * Feeds single command lines to a host console and compares what it prints, word for word, with
 * the expected text. One fixture joins a virtual game clock, a calendar with a fixed start, a
 * frame loop and a memory output to a strict mock game, so a command that calls the game without
 * an expectation fails its test. Lines run either as typed or as scripted, and the two differ in
 * echo and error prefix. Within a test, game time and a quit request carry over from line to line;
 * gtest builds a new fixture for the next test.
 */
#include "HostConsole.h"
#include "CalendarClock.h"
#include "DemoGame.h"
#include "Exec/ConsoleSubCommandTable.h"
#include "Exec/SelfRegisteringExec.h"
#include "FrameLoop.h"
#include "GameClock.h"
#include "HostTestSupport.h"
#include "Logging/LogCategory.h"
#include "Logging/OutputDeviceMemory.h"
#include "MockDemoGame.h"
#include "Strings/Parse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::Return;
using ::testing::StrictMock;

namespace
{
// 2026-12-31T18:00:00Z, the scripts' default start.
constexpr double StartUtc = 1798740000.0;

// An engine console command, to see which lines the console hands on.
class FGreetExec : public FSelfRegisteringExec
{
public:
    // The accepted lines as they arrived, in order; a line that is refused leaves no entry.
    TArray<FString> Heard;

protected:
    bool Exec_Runtime(UWorld*, const TCHAR* Cmd, FOutputDevice& Ar) override
    {
        // The match runs on a copy because FParse::Command moves the pointer past the word it
        // finds. Cmd stays at the start, so Heard records the whole line.
        const TCHAR* Cursor = Cmd;
        if (!FParse::Command(Cursor, TEXT("Greet")))
        {
            return false;
        }
        Heard.Add(FString(Cmd));
        Ar.Log(TEXT("hello"));
        return true;
    }
};

class HostConsoleTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so Console already holds the context when its
    // pointers are filled in. That works only as long as the console looks at the context when a
    // line runs, not when it is built.
    HostConsoleTest()
    {
        Context.Game = &Game;
        Context.Clock = &Clock;
        Context.Calendar = &Calendar;
        Context.Frames = &Frames;
        Context.Output = &Output;
        // UTC+01:00, days from 04:00.
        ON_CALL(Game, GetCalendar()).WillByDefault(Return(FLocalCalendar(FTimeZone::FixedOffset(60))));
    }

    // Clears the output first, so the result holds the text of this one line even when a test runs
    // several.
    std::string Typed(const TCHAR* Line)
    {
        Output.Clear();
        Console.ExecuteLine(FString(Line), FConsoleLineOrigin::Typed());
        return JoinLines(Output.GetTexts());
    }

    // Same as Typed, but with a script as the origin. The line number shows up in error messages
    // only, so tests that expect such a message pass their own instead of the default.
    std::string Scripted(const TCHAR* Line, int32 LineNumber = 7)
    {
        Output.Clear();
        Console.ExecuteLine(FString(Line), FConsoleLineOrigin::Script(TEXT("test.script"), LineNumber));
        return JoinLines(Output.GetTexts());
    }

    // Order matters from here down: members are built in the order they are declared, Frames takes
    // Clock and Console takes Context. The 60 gives sixty frames per game second, so 90.5 s end at
    // frame 5430.
    FGameClock Clock{60, 1.0};
    FCalendarClock Calendar{TOptional<double>(StartUtc)};
    FFrameLoop Frames{Clock};
    FOutputDeviceMemory Output;
    StrictMock<FMockDemoGame> Game;
    FHostCommandContext Context;
    FHostConsole Console{Context};
};
} // namespace

TEST_F(HostConsoleTest, LinesNobodyHandlesAreReportedAndTheConsoleGoesOn)
{
    EXPECT_EQ(Typed(TEXT("frobnicate now")), "Unknown command: frobnicate now\n");
    // A scripted line is first echoed behind the game time, without its outer blanks, and its
    // error then carries script name and line number. The typed line above gets neither.
    EXPECT_EQ(Scripted(TEXT("  frobnicate now  "), 12),
              "[00:00:00] > frobnicate now\ntest.script:12: Unknown command: frobnicate now\n");
    EXPECT_FALSE(Console.IsQuitRequested());
}

TEST_F(HostConsoleTest, BlankLinesAndCommentsDoNothing)
{
    EXPECT_EQ(Typed(TEXT("")), "");
    EXPECT_EQ(Typed(TEXT("   \t ")), "");
    EXPECT_EQ(Typed(TEXT("# a note")), "");
    // A script line is normally echoed, but a comment gives not even the echo.
    EXPECT_EQ(Scripted(TEXT("  # a note")), "");
}

TEST_F(HostConsoleTest, OtherLinesGoToTheRegisteredExecsWhole)
{
    // Building the object is what registers it; nothing here hands it to the console. It has to
    // live as long as the lines that should reach it.
    FGreetExec Greeter;
    EXPECT_EQ(Typed(TEXT("greet the world")), "hello\n");
    ASSERT_EQ(Greeter.Heard.Num(), 1);
    EXPECT_EQ(Greeter.Heard[0], FString(TEXT("greet the world")));
    EXPECT_EQ(Scripted(TEXT("Greet")), "[00:00:00] > Greet\nhello\n");
}

TEST_F(HostConsoleTest, HostCommandNamesAreWholeWordsInAnyCase)
{
    // The strict mock needs this expectation even though the fixture sets a default value. Naming
    // no action lets that default answer, and the implied count of one means that only TIME may
    // ask for the calendar.
    EXPECT_CALL(Game, GetCalendar());
    EXPECT_EQ(Typed(TEXT("TIME")), "Game time 00:00:00 (0.00 s, frame 0, virtual clock)\n"
                                   "Local time 2026-12-31 19:00:00 UTC+01:00, calendar day 2026-12-31 "
                                   "(days start at 04:00)\n");
    // A longer word that merely begins with a command name must not run that command.
    EXPECT_EQ(Typed(TEXT("times")), "Unknown command: times\n");
    EXPECT_EQ(Typed(TEXT("exit")), "Unknown command: exit\n");
    EXPECT_CALL(Game, RequestGameExit()).WillOnce(Return(true));
    // The hyphen is part of the word: exit alone was unknown just above. The command prints
    // nothing itself when the game accepts the request.
    EXPECT_EQ(Typed(TEXT("Exit-Request")), "");
}

TEST_F(HostConsoleTest, BadArgumentsPrintTheSyntax)
{
    // No call to the game is expected here, so a row whose bad arguments still got through would
    // fail on the strict mock as well as on the text.
    const struct
    {
        const TCHAR* Line;
        const char* Usage;
    } Cases[] = {
        {TEXT("wait"), "usage: wait SECONDS\n"},
        {TEXT("wait -1"), "usage: wait SECONDS\n"},
        {TEXT("wait 1 2"), "usage: wait SECONDS\n"},
        {TEXT("login"), "usage: login N NAME [MINUTES] [limited|unlimited]\n"},
        {TEXT("login 1"), "usage: login N NAME [MINUTES] [limited|unlimited]\n"},
        {TEXT("login one Ann"), "usage: login N NAME [MINUTES] [limited|unlimited]\n"},
        {TEXT("login 1 Ann 5 6"), "usage: login N NAME [MINUTES] [limited|unlimited]\n"},
        {TEXT("login 1 Ann sometimes"), "usage: login N NAME [MINUTES] [limited|unlimited]\n"},
        {TEXT("logout"), "usage: logout N\n"},
        {TEXT("logout 1 2"), "usage: logout N\n"},
        {TEXT("register -1"), "usage: register N\n"},
        {TEXT("unregister x"), "usage: unregister N\n"},
        {TEXT("users 1"), "usage: users\n"},
        {TEXT("log"), "usage: log CATEGORY [VERBOSITY]\n"},
        {TEXT("quit now"), "usage: quit\n"},
        {TEXT("help me"), "usage: help\n"},
        {TEXT("away"), "usage: away N\n"},
        {TEXT("back 1 2"), "usage: back N\n"},
        {TEXT("pause -1"), "usage: pause N\n"},
        {TEXT("resume Ann"), "usage: resume N\n"},
        {TEXT("match-end"), "usage: match-end N\n"},
        {TEXT("restart now"), "usage: restart\n"},
        {TEXT("time now"), "usage: time\n"},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(Typed(Case.Line), Case.Usage) << FString(Case.Line).ToUtf8().Get();
    }
    EXPECT_EQ(Scripted(TEXT("wait"), 3), "[00:00:00] > wait\ntest.script:3: usage: wait SECONDS\n");
    // One of the rows was "quit now", and the extra word must keep the quit from taking effect.
    EXPECT_FALSE(Console.IsQuitRequested());
}

TEST_F(HostConsoleTest, ArgumentsOutOfTheirRangeSayWhatIsValid)
{
    // A value of the right form but outside its range is quoted back with the valid range, ahead
    // of the usage. The twenty-digit row is too large even for 64 bits, so it has to be recognised
    // by its digits and repeated as typed, not as an overflowed number.
    const struct
    {
        const TCHAR* Line;
        const char* Message;
    } Cases[] = {
        {TEXT("login 1 Ann 1000001"), "MINUTES is a whole number from 0 to 1000000, not 1000001; usage: login N NAME "
                                      "[MINUTES] [limited|unlimited]\n"},
        {TEXT("login 1 Ann limited -1"),
         "MINUTES is a whole number from 0 to 1000000, not -1; usage: login N NAME [MINUTES] [limited|unlimited]\n"},
        {TEXT("login 1 Ann 99999999999999999999"),
         "MINUTES is a whole number from 0 to 1000000, not 99999999999999999999; usage: login N NAME [MINUTES] "
         "[limited|unlimited]\n"},
        {TEXT("log LogHost Loudest"),
         "\"Loudest\" is no verbosity; use NoLogging, Fatal, Error, Warning, Display, Log, "
         "Verbose, VeryVerbose, All, or a digit 0 to 7; usage: log CATEGORY [VERBOSITY]\n"},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(Typed(Case.Line), Case.Message) << FString(Case.Line).ToUtf8().Get();
    }
    EXPECT_EQ(Typed(TEXT("login 1 Ann 5 6")), "usage: login N NAME [MINUTES] [limited|unlimited]\n")
        << "a problem found before is not repeated";
    // The game knows the valid local user numbers and says them, for -1 as for 8.
    EXPECT_CALL(Game, LoginUser(-1, FString(TEXT("Ann")), 1000000, true)).WillOnce(Return(false));
    // The upper bound is inclusive: 1000000 reaches the game while 1000001 was refused above. The
    // game's false adds no output from the console.
    EXPECT_EQ(Typed(TEXT("login -1 Ann 1000000")), "");
}

TEST_F(HostConsoleTest, ALineHoldingANulCharacterIsReportedAndNotRun)
{
    FGreetExec Greeter;
    const TCHAR Line[] = TEXT("greet\0quit");
    // The length is given explicitly to keep the inner NUL: the array has 5 + 1 + 4 characters and
    // a terminator, 11 in all, and one less leaves the terminator out.
    const FString WithNul(Line, static_cast<int32>(sizeof(Line) / sizeof(Line[0])) - 1);
    Output.Clear();
    // Typed() would not do here, because it builds the string from a bare pointer and would stop
    // at the first NUL.
    Console.ExecuteLine(WithNul, FConsoleLineOrigin::Typed());
    EXPECT_EQ(JoinLines(Output.GetTexts()), "The line holds a NUL character after \"greet\"; it was not run\n");
    Output.Clear();
    Console.ExecuteLine(WithNul, FConsoleLineOrigin::Script(TEXT("test.script"), 4));
    EXPECT_EQ(JoinLines(Output.GetTexts()),
              "test.script:4: The line holds a NUL character after \"greet\"; it was not run\n");
    // Neither half may run: no greeting was heard, and the quit behind the NUL was not requested.
    EXPECT_TRUE(Greeter.Heard.IsEmpty());
    EXPECT_FALSE(Console.IsQuitRequested());
}

TEST_F(HostConsoleTest, LoginReadsItsOptionalWordsInEitherOrder)
{
    // The last two arguments are the minutes and whether the user is limited. Left out, they
    // become 0 and true, as for Ann Lee, whose quotes keep the two words one name. The printed
    // text is ignored in this test; the expectations do the checking when the mock is destroyed.
    EXPECT_CALL(Game, LoginUser(3, FString(TEXT("Eve")), 12, false)).WillOnce(Return(true));
    EXPECT_CALL(Game, LoginUser(1, FString(TEXT("Bob")), 30, false)).WillOnce(Return(true));
    EXPECT_CALL(Game, LoginUser(2, FString(TEXT("Ann Lee")), 0, true)).WillOnce(Return(true));
    EXPECT_CALL(Game, LoginUser(0, FString(TEXT("Cy")), 0, true)).WillOnce(Return(true));
    Typed(TEXT("login 3 Eve 12 unlimited"));
    Typed(TEXT("login 1 Bob UNLIMITED 30"));
    Typed(TEXT("login 2 \"Ann Lee\""));
    Typed(TEXT("login 0 Cy limited"));
}

TEST_F(HostConsoleTest, UserCommandsHandTheNumberToTheGame)
{
    // Each command gets a different number, so a number sent to the wrong call would be noticed.
    // Two of the calls return false to show that a refusal adds no text either.
    EXPECT_CALL(Game, LogoutUser(4)).WillOnce(Return(false));
    EXPECT_CALL(Game, RegisterUser(5)).WillOnce(Return(true));
    EXPECT_CALL(Game, UnregisterUser(6)).WillOnce(Return(true));
    EXPECT_CALL(Game, EndMatch(2)).WillOnce(Return(false));
    EXPECT_EQ(Typed(TEXT("logout 4")), "") << "the game reports what it did itself";
    EXPECT_EQ(Typed(TEXT("register 5")), "");
    EXPECT_EQ(Typed(TEXT("unregister 6")), "");
    EXPECT_EQ(Typed(TEXT("match-end 2")), "");
}

TEST_F(HostConsoleTest, ActivityCommandsHandTheNumberAndTheStateToTheGame)
{
    // Two commands share each call and differ only in the flag: away and pause pass true, back and
    // resume pass false.
    EXPECT_CALL(Game, SetUserAway(0, true)).WillOnce(Return(true));
    EXPECT_CALL(Game, SetUserAway(0, false)).WillOnce(Return(true));
    EXPECT_CALL(Game, SetUserPaused(3, true)).WillOnce(Return(false));
    EXPECT_CALL(Game, SetUserPaused(3, false)).WillOnce(Return(true));
    EXPECT_EQ(Typed(TEXT("away 0")), "");
    EXPECT_EQ(Typed(TEXT("BACK 0")), "");
    EXPECT_EQ(Typed(TEXT("pause 3")), "");
    EXPECT_EQ(Typed(TEXT("resume 3")), "");
}

TEST_F(HostConsoleTest, RestartWithoutModulesSaysSoAndKeepsTheGame)
{
    EXPECT_EQ(Typed(TEXT("restart")), "restart: this console loads no modules\n");
    // The fixture sets no modules in the context, so a refused restart must leave this pointer
    // alone for the lines that follow.
    EXPECT_EQ(Context.Game, &Game);
    EXPECT_FALSE(Console.IsQuitRequested());
}

TEST_F(HostConsoleTest, UsersListsWhatTheGameKnows)
{
    TArray<FDemoUserInfo> Users;
    FDemoUserInfo& Ann = Users[Users.AddDefaulted()];
    Ann.LocalUserNum = 0;
    Ann.Name = TEXT("Annabelle");
    Ann.PlayTimeMinutes = 185;
    Ann.RewardRate = 0.5f;
    Ann.NumWarnings = 2;
    Ann.bRegistered = true;
    // Ann has to be filled in completely before this line, because adding an element can move the
    // array's storage and leave the reference to her dangling.
    FDemoUserInfo& Bob = Users[Users.AddDefaulted()];
    Bob.LocalUserNum = 3;
    Bob.Name = TEXT("Bob");
    // The one default changed for Bob besides number and name. The rest of his row shows the
    // defaults: 0 minutes, 100%, no warnings, not registered.
    Bob.bLimited = false;
    EXPECT_CALL(Game, GetUsers()).WillOnce(Return(Users)).WillRepeatedly(Return(TArray<FDemoUserInfo>()));
    // The three users lines take these answers in turn: service running with two users, running
    // with none, then stopped with none. In the last case the notice about the service comes
    // before the empty list.
    EXPECT_CALL(Game, IsPlayTimeServiceRunning()).WillOnce(Return(true)).WillOnce(Return(true)).WillOnce(Return(false));
    EXPECT_EQ(Typed(TEXT("users")), "   N  Name       Limit      Minutes  Rate  Warnings  Registered\n"
                                    "   0  Annabelle  limited        185   50%         2  yes\n"
                                    "   3  Bob        unlimited        0  100%         0  no\n");
    EXPECT_EQ(Typed(TEXT("users")), "No users are logged in\n");
    EXPECT_EQ(Typed(TEXT("users")), "The play-time service is not running: nobody can be registered\n"
                                    "No users are logged in\n");
}

TEST_F(HostConsoleTest, WaitLetsGameTimePassAndScriptedLinesShowIt)
{
    // The stamp is taken before the line runs, so it still reads 00:00:00. The next line shows
    // 00:01:30, with the half second dropped.
    EXPECT_EQ(Scripted(TEXT("wait 90.5")), "[00:00:00] > wait 90.5\n");
    // One call for each of the two time lines; waiting must not ask the game for its calendar.
    EXPECT_CALL(Game, GetCalendar()).Times(2);
    EXPECT_EQ(Scripted(TEXT("time")), "[00:01:30] > time\n"
                                      "Game time 00:01:30 (90.50 s, frame 5430, virtual clock)\n"
                                      "Local time 2026-12-31 19:01:30 UTC+01:00, calendar day 2026-12-31 "
                                      "(days start at 04:00)\n");
    // Past midnight the date changes, but the day counts to the evening until 04:00.
    Scripted(TEXT("wait 17909.5"));
    // 90.5 + 17909.5 s make 18000 s, which is five hours or 1080000 frames at 60 per second, and
    // 19:00 plus five hours is midnight.
    EXPECT_EQ(Typed(TEXT("time")), "Game time 05:00:00 (18000.00 s, frame 1080000, virtual clock)\n"
                                   "Local time 2027-01-01 00:00:00 UTC+01:00, calendar day 2026-12-31 "
                                   "(days start at 04:00)\n");
}

TEST_F(HostConsoleTest, WaitAtTheRealTimeConsoleSaysThatItWaitsInRealTime)
{
    Clock.StartRealTime();
    // Waiting 0 seconds brings up the message without holding up the test. Under the virtual clock
    // of the other tests wait prints nothing.
    EXPECT_EQ(Typed(TEXT("wait 0")), "Waiting 0 ms of game time in real time (0 ms on the wall clock at x1); lines "
                                     "typed meanwhile run after it\n");
}

TEST_F(HostConsoleTest, EchoPrintsItsTextOnlyEvenInScripts)
{
    // Blanks around the text are dropped, while those inside it stay as typed.
    EXPECT_EQ(Typed(TEXT("echo  Hello,   world  ")), "Hello,   world\n");
    EXPECT_EQ(Scripted(TEXT("echo Next: the dump")), "Next: the dump\n");
    // Without any text echo still prints a line, an empty one.
    EXPECT_EQ(Typed(TEXT("echo")), "\n");
}

TEST_F(HostConsoleTest, QuitAsksTheHostToStop)
{
    // Quit only raises a request that can be read from the console. It must not call the game,
    // unlike Exit-Request, since the mock expects nothing here.
    EXPECT_EQ(Typed(TEXT("quit")), "");
    EXPECT_TRUE(Console.IsQuitRequested());
}

TEST_F(HostConsoleTest, HelpListsEveryHostCommandAndEveryExecsSubCommandTable)
{
    // Static because the local struct below returns the table's address, and a local class cannot
    // use automatic variables of the function around it. The handlers can be null as help reads
    // only the texts.
    static const TConsoleSubCommand<int32> Entries[] = {
        {{TEXT("LOUDLY"), TEXT("TEXT"), TEXT("greet in capitals")}, nullptr},
        {{TEXT("AGAIN"), TEXT(""), TEXT("greet once more")}, nullptr},
    };
    static const TConsoleSubCommandTable<int32, 2> Table(TEXT("Greet"), Entries);
    struct FGreetWithTable : FGreetExec
    {
        const IConsoleSubCommands* GetSubCommands() const override { return &Table; }
    } Greeter;
    const std::string Help = Typed(TEXT("help"));
    int32 NumCommands = 0;
    const FHostCommand* Commands = FHostCommand::GetAll(NumCommands);
    // Going through the command table itself means that a newly added command is checked without a
    // change here.
    for (int32 Index = 0; Index < NumCommands; ++Index)
    {
        EXPECT_NE(Help.find(FString(Commands[Index].Syntax).ToUtf8().Get()), std::string::npos)
            << FString(Commands[Index].Name).ToUtf8().Get();
    }
    // The descriptions line up: "Greet AGAIN" is padded from 11 to the 17 characters of "Greet
    // LOUDLY TEXT", and two blanks follow.
    EXPECT_NE(Help.find("\n  Greet LOUDLY TEXT  greet in capitals\n  Greet AGAIN        greet once more\n"),
              std::string::npos)
        << Help;
}

TEST_F(HostConsoleTest, LogShowsAndSetsACategoryByName)
{
    DEFINE_LOG_CATEGORY_STATIC(LogHostConsoleTest, Log, Verbose);
    EXPECT_EQ(Typed(TEXT("log LogHostConsoleTest")), "LogHostConsoleTest is at Log\n");
    // The name is found in any case but printed as it was declared.
    EXPECT_EQ(Typed(TEXT("log loghostconsoletest warning")), "LogHostConsoleTest is at Warning\n");
    EXPECT_EQ(LogHostConsoleTest.GetVerbosity(), ELogVerbosity::Warning);
    EXPECT_EQ(Typed(TEXT("log LogHostConsoleTest VeryVerbose")), "LogHostConsoleTest is at Verbose\n")
        << "clamped to what the category was compiled with";
    EXPECT_EQ(Typed(TEXT("log LogHostConsoleTestMissing")), "No log category LogHostConsoleTestMissing is loaded\n");
    FName Interned;
    // The name is passed as an FString because building an FName from it here would itself put it
    // into the table and spoil the check.
    EXPECT_FALSE(FName::FindExisting(FString(TEXT("LogHostConsoleTestMissing")), Interned))
        << "a look-up grew the name table";
    // The category is static and outlives the test, so a repeated run in the same process would
    // otherwise start at Verbose.
    LogHostConsoleTest.ResetVerbosity();
}
