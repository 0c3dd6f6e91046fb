// Hostile console lines and INI files, end to end through the modules loaded by name: each gets its
// documented answer or message, and the service is left as it was (apart from what a command does).
#include "Online/OnlineIdentity.h"
#include "Online/OnlineSubsystem.h"
#include "PlayTimeLimit/PlayTimeLimitModuleTestSupport.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
// Everything a console line or a configuration could disturb.
struct FServiceState
{
    // Users and Reminders run in parallel: entry N of both describes the same registered record,
    // in registry order.
    TArray<FString> Users;
    TArray<double> Reminders;
    double LastTickTime = 0.0;
    int32 Tickers = 0;
    int32 Publications = 0;
    int32 Execs = 0;
    // Indexed by local user number, with an empty string for a number nobody is logged in under.
    TArray<FString> LoggedIn;

    // Compares the members one by one, with doubles compared exactly. A field added to the struct
    // joins the comparison by itself.
    bool operator==(const FServiceState&) const = default;
};

// Collects the state from the service, the ticker, the modular features, the exec registry and the
// identity interface. Minutes and limits are not part of it, so a SETUSERLIMITS line that reaches
// a logged-in user can still leave two snapshots equal.
FServiceState Snapshot()
{
    FServiceState State;
    FPlayTimeLimitImpl& Service = FPlayTimeLimitImpl::Get();
    for (const TSharedRef<FPlayTimeLimitUser>& User : Service.Users)
    {
        State.Users.Add(User->UserId->ToString());
        // A record without a reminder is entered as -1, which keeps this array in step with Users.
        State.Reminders.Add(User->NextNotificationTime.Get(-1.0));
    }
    State.LastTickTime = Service.LastTickTime;
    State.Tickers = FTSTicker::GetCoreTicker().GetNumTickers();
    State.Publications =
        IModularFeatures::Get().GetModularFeatureImplementationCount(IOnlinePlayTimeLimit::GetModularFeatureName());
    State.Execs = FSelfRegisteringExec::GetNumRegistered();
    // If there is no Local subsystem, LoggedIn stays empty and does not hold a row of empty names.
    if (IOnlineSubsystem* Local = IOnlineSubsystem::Get(FName(TEXT("Local"))))
    {
        for (int32 UserNum = 0; UserNum < MAX_LOCAL_PLAYERS; ++UserNum)
        {
            const FUniqueNetIdPtr Id = Local->GetIdentityInterface()->GetUniquePlayerId(UserNum);
            State.LoggedIn.Add(Id ? Id->ToString() : FString());
        }
    }
    return State;
}

FString Repeat(TCHAR Character, int32 Count)
{
    FString Text;
    // Reserving first avoids growing the string again and again for the 100,000-character cases.
    Text.Reserve(Count);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Text.AppendChar(Character);
    }
    return Text;
}

FString Line(const TCHAR* Text)
{
    return FString(Text);
}

// Text with a 0 inside: the exec system takes terminated text, so the line ends there.
FString WithNul(const TCHAR* Before, const TCHAR* After)
{
    FString Text(Before);
    Text.AppendChar(0);
    Text += After;
    return Text;
}

const TCHAR* const MissingSubsystem = TEXT("SETUSERLIMITS: Missing OnlineSubsystem");

// The message names the number after parsing, so an input beyond the int32 range appears as the
// limit it was clamped to. The lower limit is written as -2147483647 - 1 in the table because
// 2147483648 does not fit an int.
FString NotLoggedIn(int32 UserNum)
{
    return FString::Printf(
        TEXT("SETUSERLIMITS: Could not get player id from user num=%d, ensure you are logged in first"), UserNum);
}

class HostileConsoleTest : public FPlayTimeLimitModuleTest
{
protected:
    // Prepares two users who are both logged in and registered: Ann as number 0 and Bob as number
    // 1. A fatal failure in here makes the test framework skip the test body.
    void SetUp() override
    {
        ASSERT_NE(LoadWithConfig(TEXT("[PlayTimeLimit]\nbEnabled=True\n")), nullptr);
        IOnlineSubsystem* Local = IOnlineSubsystem::Get(FName(TEXT("Local")));
        ASSERT_NE(Local, nullptr);
        Local->GetIdentityInterface()->Login(0, FString(TEXT("Ann")));
        Local->GetIdentityInterface()->Login(1, FString(TEXT("Bob")));
        FPlayTimeLimitImpl& Service = FPlayTimeLimitImpl::Get();
        // The record gets its own id built from the text of the requested one, so it does not
        // depend on how long the caller's id lives.
        Service.OnRequestCreateUser.BindLambda([](const FUniqueNetId& Id) -> FPlayTimeLimitUser* {
            return new FFakeUser(FUniqueNetIdString::Create(Id.ToString()), true, 200);
        });
        Service.RegisterUser(*MakeId(TEXT("Ann")));
        Service.RegisterUser(*MakeId(TEXT("Bob")));
        // A fixed value that is easy to recognise, so a line that changes the last tick time shows
        // up in the snapshot.
        Service.LastTickTime = 123.0;
    }
    void TearDown() override
    {
        FPlayTimeLimitImpl::Get().OnRequestCreateUser.Unbind();
        FPlayTimeLimitModuleTest::TearDown();
    }
};
} // namespace

// The lines share one set-up, which works because each must leave the snapshot unchanged, and so
// the cases do not depend on their order.
TEST_F(HostileConsoleTest, EveryLineGetsItsAnswerAndLeavesTheServiceAsItWas)
{
    const struct
    {
        const char* Name;
        FString Text;
        // Tells whether the line was taken as a command, not whether it succeeded. A missing
        // subsystem is answered with true and a message, while an unknown sub-command gives false
        // and no message.
        bool bExpectedAnswer;
        // Compared as a whole, so an empty list demands that nothing was logged. That covers the
        // user number 0x10, which reads as 0 and so finds Ann.
        TArray<FString> ExpectedMessages;
        bool bDump = false; // the dump's lines instead of ExpectedMessages
    } Cases[] = {
        {"empty", Line(TEXT("")), false, {}},
        {"only blanks", Line(TEXT(" \t\r\n\v\f ")), false, {}},
        {"100,000 characters of one word", Repeat(TEXT('x'), 100000), false, {}},
        {"the command word and 100,000 characters",
         Line(TEXT("PlayTimeLimit ")) + Repeat(TEXT('A'), 100000),
         false,
         {}},
        {"a user number of 100,000 digits saturates",
         Line(TEXT("PlayTimeLimit SETUSERLIMITS ")) + Repeat(TEXT('9'), 100000),
         true,
         {NotLoggedIn(2147483647)}},
        {"100,000 blanks before the command", Repeat(TEXT(' '), 100000) + TEXT("PlayTimeLimit DUMP"), true, {}, true},
        // The unpaired quote runs to the end, so the subsystem text is the rest of the line and the cursor
        // moves 19 characters, onto the last digit.
        {"an unpaired quote in the pair",
         Line(TEXT("PlayTimeLimit SETUSERLIMITS Sub=\"Local 0 true 90")),
         true,
         {MissingSubsystem}},
        {"an unpaired quote before a sub-command", Line(TEXT("PlayTimeLimit \"DUMP")), false, {}},
        {"an unpaired quote before the command", Line(TEXT("\"PlayTimeLimit DUMP")), false, {}},
        {"an unpaired quote in the words", Line(TEXT("PlayTimeLimit SETUSERLIMITS 0 \"true 90")), true, {}},
        {"a lone high surrogate as the subsystem",
         Line(TEXT("PlayTimeLimit SETUSERLIMITS Sub=\xD800 0 true 90")),
         true,
         {MissingSubsystem}},
        {"a lone low surrogate glued to the command", Line(TEXT("PlayTimeLimit\xDC00 DUMP")), false, {}},
        {"a lone surrogate glued to a sub-command", Line(TEXT("PlayTimeLimit DUMP\xD800")), false, {}},
        {"a lone surrogate as the user number", Line(TEXT("PlayTimeLimit SETUSERLIMITS \xDBFF true 90")), true, {}},
        {"Sub= with a 10,000-character name",
         Line(TEXT("PlayTimeLimit SETUSERLIMITS Sub=")) + Repeat(TEXT('N'), 10000) + TEXT(" 0 true 90"),
         true,
         {MissingSubsystem}},
        {"Subsystem= with a 10,000-character name",
         Line(TEXT("PlayTimeLimit SETUSERLIMITS Subsystem=")) + Repeat(TEXT('N'), 10000) + TEXT(" 0 true 90"),
         true,
         {MissingSubsystem}},
        {"a user number above the int32 range",
         Line(TEXT("PlayTimeLimit SETUSERLIMITS 99999999999999999999 true 1e999999")),
         true,
         {NotLoggedIn(2147483647)}},
        {"a user number below the int32 range",
         Line(TEXT("PlayTimeLimit SETUSERLIMITS -99999999999 true -1e999999")),
         true,
         {NotLoggedIn(-2147483647 - 1)}},
        {"the first user number past the local players",
         Line(TEXT("PlayTimeLimit SETUSERLIMITS 8 true 90")),
         true,
         {NotLoggedIn(8)}},
        {"a hexadecimal user number reads as 0", Line(TEXT("PlayTimeLimit SETUSERLIMITS 0x10 true 90")), true, {}},
        {"a NUL right after the command word", WithNul(TEXT("PlayTimeLimit"), TEXT(" DUMP")), false, {}},
        {"a NUL after DUMP hides the NOTIFYNOW behind it",
         WithNul(TEXT("PlayTimeLimit DUMP"), TEXT(" NOTIFYNOW")),
         true,
         {},
         true},
        {"a NUL inside the subsystem name",
         WithNul(TEXT("PlayTimeLimit SETUSERLIMITS Sub=Lo"), TEXT("cal 5 1 1")),
         true,
         {MissingSubsystem}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const FServiceState Before = Snapshot();
        // Opened anew for each case, so the log holds only what this line caused.
        FScopedLogCapture Log;
        EXPECT_EQ(Run(*Case.Text), Case.bExpectedAnswer);
        if (Case.bDump)
        {
            const TArray<FString> Texts = Log.Texts();
            // Begin and End plus six lines each for Ann and Bob make 14. The assertion also guards
            // the access to the first and last entry below.
            ASSERT_EQ(Texts.Num(), 2 + 2 * 6);
            EXPECT_EQ(Texts[0], FString(TEXT("FPlayTimeLimitImpl::DumpState: Begin")));
            EXPECT_EQ(Texts.Last(), FString(TEXT("FPlayTimeLimitImpl::DumpState: End")));
        }
        else
        {
            EXPECT_EQ(Log.Texts(), Case.ExpectedMessages);
        }
        EXPECT_TRUE(Snapshot() == Before) << "the service changed";
    }
}

namespace
{
// Runs the modules on configuration files written byte by byte. LoadIniFile can be called
// repeatedly in one test, since it takes the modules and the core down before it loads again.
class HostileIniTest : public FPlayTimeLimitModuleTest
{
protected:
    void TearDown() override
    {
        FPlayTimeLimitModuleTest::TearDown();
        std::remove(Path.c_str());
    }

    // Loads Bytes from a file as the engine configuration, then the modules; answers the load result.
    FConfigLoadResult LoadIniFile(const std::string& Bytes, FScopedLogCapture& Log)
    {
        // PlayTimeLimit goes first and OnlineSubsystem second, the reverse of the loading order
        // further down.
        FModuleManager::Get().UnloadModule(FName(TEXT("PlayTimeLimit")));
        FModuleManager::Get().UnloadModule(FName(TEXT("OnlineSubsystem")));
        // Restarting the core drops the settings of the previous file, which would otherwise mix
        // with those of the next one.
        FCoreLifecycle::Exit();
        FCoreLifecycle::Init();
        // ctest runs the tests of this binary side by side: one file per process.
        Path = ::testing::TempDir() + "HostileIniTest-" + std::to_string(getpid()) + ".ini";
        FILE* File = std::fopen(Path.c_str(), "wb");
        EXPECT_NE(File, nullptr);
        // Written by size and not as terminated text, so a NUL in the middle reaches the file
        // along with what follows it.
        std::fwrite(Bytes.data(), 1, Bytes.size(), File);
        std::fclose(File);
        // Discards what unloading and restarting logged, so that the caller sees only messages
        // from the load.
        Log.Clear();
        // The file has to be read before PlayTimeLimit is loaded, because the tests expect the
        // module to come up with the switch found in it.
        const FConfigLoadResult Result = GConfig->LoadFile(GEngineIni, FString::FromUtf8(Path.c_str()));
        EXPECT_NE(FModuleManager::Get().LoadModule(FName(TEXT("OnlineSubsystem"))), nullptr);
        EXPECT_NE(FModuleManager::Get().LoadModule(FName(TEXT("PlayTimeLimit"))), nullptr);
        return Result;
    }

    // Builds the warning text expected for a skipped line. It uses Path, so it gives the right
    // file name only after LoadIniFile has run.
    FString Skipped(int32 LineNumber, const TCHAR* Problem, const FString& Excerpt) const
    {
        return FString::Printf(TEXT("%s:%d: %s; line skipped: \"%s\""), *FString::FromUtf8(Path.c_str()), LineNumber,
                               Problem, *Excerpt);
    }

    std::string Path;
};

// Deterministic bytes of every value, line breaks included.
std::string Garbage(int32 Count, uint32 Seed)
{
    // Uses the same generator as the host test, so an equal seed and count give the same bytes in
    // both places.
    std::string Bytes;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Seed = Seed * 1664525u + 1013904223u;
        Bytes += static_cast<char>(Seed >> 24);
    }
    return Bytes;
}

TArray<FString> ConfigWarnings(const FScopedLogCapture& Log)
{
    TArray<FString> Texts;
    for (const FLogLine& Line : Log.Lines())
    {
        // Both conditions are needed, as loading the modules may log lines of other categories
        // into the same capture.
        if (Line.Category == FName(TEXT("LogConfig")) && Line.Verbosity == ELogVerbosity::Warning)
        {
            Texts.Add(Line.Text);
        }
    }
    return Texts;
}
} // namespace

TEST_F(HostileIniTest, EveryFileGetsItsDocumentedResultAndTheModuleItsSwitch)
{
    const std::string Enabled = "[PlayTimeLimit]\nbEnabled=True\n";
    const std::string MegabyteOfX(1 << 20, 'x');
    const struct
    {
        const char* Name;
        std::string Bytes;
        bool bExpectEnabled;
        int32 ExpectedLines; // -1: whatever the garbage holds
        // A header without its closing bracket is a bad line, and so are the lines below it until
        // the next good header. "[PlayTimeLimit" followed by the switch thus gives 2 bad lines,
        // while a good header after the bad one brings the count back to 1.
        int32 ExpectedBadLines;
        int32 ExpectedFirstBadLine;
    } Cases[] = {
        {"empty", "", false, 0, 0, 0},
        {"binary garbage", Garbage(4096, 7), false, -1, -1, -1},
        {"binary garbage, then the switch", Garbage(4096, 11) + "\n" + Enabled, true, -1, -1, -1},
        {"a 1 MB line without '='", Enabled + "Junk" + MegabyteOfX + "\nAfter=1\n", true, 4, 1, 3},
        {"a 1 MB value", Enabled + "Big=" + MegabyteOfX + "\n", true, 3, 0, 0},
        {"a 1 MB section header without ']'", "[" + MegabyteOfX + "\n" + Enabled, true, 3, 1, 1},
        {"no trailing newline", "[PlayTimeLimit]\nbEnabled=True", true, 2, 0, 0},
        {"no trailing newline after CR", "[PlayTimeLimit]\rbEnabled=True\r", true, 2, 0, 0},
        {"duplicate sections: the later assignment wins", Enabled + "[Other]\nx=1\n[playtimelimit]\nbEnabled=False\n",
         false, 6, 0, 0},
        {"duplicate sections, enabled last", "[PlayTimeLimit]\nbEnabled=False\n[PLAYTIMELIMIT]\nbEnabled=yes\n", true,
         4, 0, 0},
        {"a NUL inside the value is no boolean", std::string("[PlayTimeLimit]\nbEnabled=Tr") + '\0' + "ue\n", false, 2,
         0, 0},
        {"a switch under a bad header is not read", "[PlayTimeLimit\nbEnabled=True\n", false, 2, 2, 1},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FScopedLogCapture Log;
        const FConfigLoadResult Result = LoadIniFile(Case.Bytes, Log);
        EXPECT_TRUE(Result.bFileFound);
        // The garbage rows use -1 and skip the exact numbers. The checks that follow this block
        // still apply to them.
        if (Case.ExpectedLines >= 0)
        {
            EXPECT_EQ(Result.NumLines, Case.ExpectedLines);
            EXPECT_EQ(Result.NumBadLines, Case.ExpectedBadLines);
            EXPECT_EQ(Result.FirstBadLine, Case.ExpectedFirstBadLine);
        }
        EXPECT_LE(Result.NumBadLines, Result.NumLines);
        // One warning per bad line, each naming the file and quoting at most 80 characters of it.
        const TArray<FString> Warnings = ConfigWarnings(Log);
        // Ties the number reported by the loader to what was logged, which also holds for the
        // garbage whose exact count is not written down here.
        EXPECT_EQ(Warnings.Num(), Result.NumBadLines);
        for (const FString& Warning : Warnings)
        {
            EXPECT_TRUE(Warning.StartsWith(FString::FromUtf8(Path.c_str()) + TEXT(":"))) << Warning.ToUtf8().Get();
            EXPECT_NE(Warning.Find(TEXT("; line skipped: \"")), INDEX_NONE);
            // The 200 characters on top of the path leave room for the line number, the problem,
            // the 80 quoted characters and the fixed words, but not for the megabyte itself.
            EXPECT_LE(Warning.Len(), static_cast<int32>(Path.size()) + 200);
        }
        EXPECT_EQ(IsEnabled(), Case.bExpectEnabled);
        // The feature is published once when the switch is on and not at all when it is off, so
        // reloading must not leave an earlier publication behind.
        EXPECT_EQ(Publications(), Case.bExpectEnabled ? 1 : 0);
        EXPECT_TRUE(FPlayTimeLimitImpl::Get().Users.IsEmpty());
    }
}

TEST_F(HostileIniTest, ALongBadLineIsQuotedShortAndTheLinesAfterItAreRead)
{
    FScopedLogCapture Log;
    LoadIniFile("[PlayTimeLimit]\nbEnabled=True\nJunk" + std::string(1 << 20, 'x') +
                    "\nAfter=1\nBig=" + std::string(1 << 20, 'y'),
                Log);
    EXPECT_EQ(ConfigWarnings(Log),
              (TArray<FString>{Skipped(3, TEXT("no '=' after the key"),
                                       FString(TEXT("Junk")) + Repeat(TEXT('x'), 76) + TEXT("..."))}));
    int32 After = 0;
    EXPECT_TRUE(GConfig->GetInt(TEXT("PlayTimeLimit"), TEXT("After"), After, GEngineIni));
    EXPECT_EQ(After, 1);
    FString Big;
    EXPECT_TRUE(GConfig->GetString(TEXT("PlayTimeLimit"), TEXT("Big"), Big, GEngineIni));
    // The full 1,048,576 characters come back, so the shortening applies to the quoted text in
    // warnings and not to stored values.
    EXPECT_EQ(Big.Len(), 1 << 20) << "the last line counts without a newline";
}

TEST_F(HostileIniTest, DuplicateSectionsMergeUnderTheFirstSpelling)
{
    FScopedLogCapture Log;
    // Three spellings of one section and two of one key. The plain assignment a=2 replaces A=1,
    // while the two +L lines add up across the sections.
    LoadIniFile("[PlayTimeLimit]\nbEnabled=True\nA=1\n[Other]\n[playtimelimit]\na=2\n+L=x\n[PLAYTIMELIMIT]\n+L=y\n",
                Log);
    TArray<FString> Sections;
    ASSERT_TRUE(GConfig->GetSectionNames(GEngineIni, Sections));
    // The section keeps the spelling and the position of its first appearance, so it stands before
    // Other although more lines for it follow later.
    EXPECT_EQ(Sections, (TArray<FString>{TEXT("PlayTimeLimit"), TEXT("Other")}));
    TArray<FString> Keys;
    ASSERT_TRUE(GConfig->GetKeyNames(TEXT("PlayTimeLimit"), Keys, GEngineIni));
    // Keys follow the same rule: a=2 changes the value stored under A and adds no second key.
    EXPECT_EQ(Keys, (TArray<FString>{TEXT("bEnabled"), TEXT("A"), TEXT("L")}));
    FString A;
    EXPECT_TRUE(GConfig->GetString(TEXT("PlayTimeLimit"), TEXT("a"), A, GEngineIni));
    EXPECT_EQ(A, FString(TEXT("2")));
    TArray<FString> List;
    // Found although section and key are asked for in yet another spelling. The result 2 counts x
    // and y, which came from two different headers.
    EXPECT_EQ(GConfig->GetArray(TEXT("playTimeLimit"), TEXT("l"), List, GEngineIni), 2);
    EXPECT_TRUE(ConfigWarnings(Log).IsEmpty());
    EXPECT_TRUE(IsEnabled());
}
