/*
 * Runs PlayTimeLimit console lines through Run and checks the returned answer, the exact log
 * messages and what the service holds afterwards. The fixture loads the module enabled and logs
 * Ann in as user 0 of the Local subsystem; tests that need another state then unload a module,
 * call the shutdown hook or reload with the setting off. An answer of true means that a
 * sub-command took the line, even when it then logs that it could not do its work. The last test
 * walks the handler's own word table and compares it with the README, the fuzz dictionary and the
 * dispatcher.
 */
#include "Exec/ConsoleSubCommandTable.h"
#include "Online/OnlineIdentity.h"
#include "Online/OnlineSubsystem.h"
#include "PlayTimeLimitModuleTestSupport.h"
#include "Strings/Char.h"

#include <fstream>
#include <iterator>
#include <string>

namespace
{
class ConsoleCommandTest : public FPlayTimeLimitModuleTest
{
protected:
    // A failed ASSERT here ends SetUp, and GoogleTest then skips the test body, so the tests may
    // use Module without checking it for null.
    void SetUp() override
    {
        Module = LoadWithConfig(TEXT("[PlayTimeLimit]\nbEnabled=True\n"));
        ASSERT_NE(Module, nullptr);
        IOnlineSubsystem* Local = IOnlineSubsystem::Get(FName(TEXT("Local")));
        ASSERT_NE(Local, nullptr);
        // User 0 is the only number logged in. That is why lines with user 0 can end in silence
        // while 3, 5, 6 or -1 give the "logged in first" message.
        Local->GetIdentityInterface()->Login(0, FString(TEXT("Ann")));
    }

    // Set by SetUp from the first load. ADisabledModuleAnswersEveryCommandWithAWarning unloads
    // that module and does not touch this pointer afterwards.
    IModuleInterface* Module = nullptr;
};

// Expected both for a subsystem name that cannot be found and for the case where the
// OnlineSubsystem module is unloaded.
const TCHAR* const MissingSubsystem = TEXT("SETUSERLIMITS: Missing OnlineSubsystem");

// UserNum is the number the command parsed, not the text typed, so the message shows how the
// parser read it: 99999999999 comes back as 2147483647, the int32 maximum.
FString NotLoggedIn(int32 UserNum)
{
    return FString::Printf(
        TEXT("SETUSERLIMITS: Could not get player id from user num=%d, ensure you are logged in first"), UserNum);
}
} // namespace

TEST_F(ConsoleCommandTest, LinesAndTheirAnswers)
{
    const struct
    {
        const TCHAR* Line;
        // False only when no sub-command was recognised. "PlayTimeLimit FROB" gives false, while
        // "SETUSERLIMITS 3 true 90" gives true together with an error message.
        bool bExpectedAnswer;
        // Compared as a whole and in order, so an empty list demands that the line logs nothing.
        TArray<FString> ExpectedMessages;
    } Cases[] = {
        {TEXT("Hello world"), false, {}},
        {TEXT(""), false, {}},
        {TEXT("PlayTimeLimitX DUMP"), false, {}},
        {TEXT("PlayTimeLimit"), false, {}},
        {TEXT("PlayTimeLimit FROB"), false, {}},
        {TEXT("playtimelimit notifynow"), true, {}},
        {TEXT("PlayTimeLimit DUMP NOTIFYNOW"),
         true,
         {TEXT("FPlayTimeLimitImpl::DumpState: Begin"), TEXT("No users"), TEXT("FPlayTimeLimitImpl::DumpState: End")}},
        // Empty words: the default subsystem and user 0, who is logged in.
        {TEXT("PlayTimeLimit SETUSERLIMITS"), true, {}},
        {TEXT("PlayTimeLimit SETUSERLIMITS 0 true 90"), true, {}},
        {TEXT("PlayTimeLimit SETUSERLIMITS 3 true 90"), true, {NotLoggedIn(3)}},
        {TEXT("PlayTimeLimit SETUSERLIMITS -1 true 90"), true, {NotLoggedIn(-1)}},
        {TEXT("PlayTimeLimit SETUSERLIMITS 99999999999 true 90"), true, {NotLoggedIn(2147483647)}},
        {TEXT("PlayTimeLimit SETUSERLIMITS Sub=Abcd 0 true 90"), true, {MissingSubsystem}},
        {TEXT("PlayTimeLimit SETUSERLIMITS Sub=Local 5 true 90"), true, {NotLoggedIn(5)}},
        {TEXT("PlayTimeLimit SETUSERLIMITS Subsystem=Local 6 true 90"), true, {NotLoggedIn(6)}},
        {TEXT("PlayTimeLimit SETUSERLIMITS Sub=Abcd Subsystem=Local 0 true 90"), true, {MissingSubsystem}},
        {TEXT("PlayTimeLimit SETUSERLIMITS Sub= Subsystem=Nope 0 true 90"), true, {MissingSubsystem}},
        // The pair after the words: the cursor still moves by its length from the first word, so "3" is
        // skipped and the user number comes from the pair's own text (0).
        {TEXT("PlayTimeLimit SETUSERLIMITS 3 true 97 Sub=Local"), true, {}},
        {TEXT("PlayTimeLimit SETUSERLIMITS 0 true 90 Sub=Abcd"), true, {MissingSubsystem}},
        // A quoted value: the quotes are not counted, so the cursor lands inside the pair and user 0 is read.
        {TEXT("PlayTimeLimit SETUSERLIMITS Sub=\"Local\" 4 on 1"), true, {}},
    };
    // The cases share one module and no user is ever registered with the service, which is why the
    // DUMP case expects "No users".
    for (const auto& Case : Cases)
    {
        // A fresh capture for each case keeps the messages of one line out of the next comparison.
        FScopedLogCapture Log;
        EXPECT_EQ(Run(Case.Line), Case.bExpectedAnswer) << FString(Case.Line).ToUtf8().Get();
        EXPECT_EQ(Log.Texts(), Case.ExpectedMessages) << FString(Case.Line).ToUtf8().Get();
        for (const FLogLine& Line : Log.Lines())
        {
            EXPECT_EQ(Line.Category, FName(TEXT("LogPlayTimeLimit")));
        }
    }
}

TEST_F(ConsoleCommandTest, OnlyTheFirstSubCommandRuns)
{
    FPlayTimeLimitImpl::Get().LastTickTime = 5.0;
    FScopedLogCapture Log;
    EXPECT_TRUE(Run(TEXT("PlayTimeLimit DUMP NOTIFYNOW")));
    EXPECT_EQ(FPlayTimeLimitImpl::Get().LastTickTime, 5.0);
    EXPECT_TRUE(Run(TEXT("PlayTimeLimit NOTIFYNOW DUMP")));
    EXPECT_EQ(FPlayTimeLimitImpl::Get().LastTickTime, 0.0);
    // Begin, "No users" and End from the first line. Had the trailing DUMP of the second line run
    // as well, there would be six.
    EXPECT_EQ(Log.Lines().Num(), 3);
}

// The subsystem, the user and all values are valid here, yet the command leaves the service as it
// was. "false 12.5" differs from Ann's registered limit and 5 minutes, so a change to her record
// could show in the checks below.
TEST_F(ConsoleCommandTest, ACompleteLookupChangesNothing)
{
    FPlayTimeLimitImpl& Service = FPlayTimeLimitImpl::Get();
    Service.OnRequestCreateUser.BindLambda([](const FUniqueNetId& Id) -> FPlayTimeLimitUser* {
        return new FFakeUser(FUniqueNetIdString::Create(Id.ToString()), true, 5);
    });
    Service.RegisterUser(*MakeId(TEXT("Ann")));
    // A copy taken before the command runs, because the same field is read again afterwards for
    // the comparison.
    const FPlayTimeLimitOptionalTime Scheduled = Service.Users[0]->NextNotificationTime;
    FScopedLogCapture Log;
    EXPECT_TRUE(Run(TEXT("PlayTimeLimit SETUSERLIMITS Sub=Local 0 false 12.5")));
    EXPECT_TRUE(Log.Lines().IsEmpty());
    ASSERT_EQ(Service.Users.Num(), 1);
    EXPECT_TRUE(Service.Users[0]->NextNotificationTime == Scheduled);
    EXPECT_TRUE(Service.HasTimeLimit(*MakeId(TEXT("Ann"))));
    // The service comes from Get() and is not a local of this test, so the binding is removed
    // before the test ends.
    Service.OnRequestCreateUser.Unbind();
}

TEST_F(ConsoleCommandTest, WithoutTheOnlineModuleTheSubsystemIsMissing)
{
    FModuleManager::Get().UnloadModule(FName(TEXT("OnlineSubsystem")));
    FScopedLogCapture Log;
    EXPECT_TRUE(Run(TEXT("PlayTimeLimit SETUSERLIMITS 0 true 90")));
    EXPECT_EQ(Log.Texts(), (TArray<FString>{MissingSubsystem}));
}

TEST_F(ConsoleCommandTest, SubCommandsStillRunAfterTheShutDownHook)
{
    // Calls the hook directly without unloading the module, so the console handler is still there
    // to answer.
    Module->ShutdownModule();
    FScopedLogCapture Log;
    EXPECT_TRUE(Run(TEXT("PlayTimeLimit DUMP")));
    EXPECT_TRUE(Run(TEXT("PlayTimeLimit NOTIFYNOW")));
    EXPECT_TRUE(Run(TEXT("PlayTimeLimit SETUSERLIMITS 0 true 90")));
    // All three come from DUMP with no users. NOTIFYNOW and the lookup of the logged-in user 0 add
    // nothing.
    EXPECT_EQ(Log.Lines().Num(), 3);
}

// When disabled, the handler answers false even for valid sub-commands, and the warning replaces
// their work. The bare command word warns too, although it is silent when the module is enabled. A
// line with another first word gets no warning.
TEST_F(ConsoleCommandTest, ADisabledModuleAnswersEveryCommandWithAWarning)
{
    // The enabled module from SetUp is unloaded first so that the next load reads bEnabled=False.
    FModuleManager::Get().UnloadModule(FName(TEXT("PlayTimeLimit")));
    LoadWithConfig(TEXT("[PlayTimeLimit]\nbEnabled=False\n"));
    for (const TCHAR* Line : {TEXT("PlayTimeLimit DUMP"), TEXT("PlayTimeLimit NOTIFYNOW"), TEXT("PlayTimeLimit"),
                              TEXT("PlayTimeLimit SETUSERLIMITS 0 true 90")})
    {
        FScopedLogCapture Log;
        EXPECT_FALSE(Run(Line));
        EXPECT_EQ(Log.Texts(), (TArray<FString>{TEXT("PlayTimeLimit is not enabled by config file")}));
        // Fatal on purpose, since the next line indexes the first entry.
        ASSERT_EQ(Log.Lines().Num(), 1);
        EXPECT_EQ(Log.Lines()[0].Verbosity, ELogVerbosity::Warning);
    }
    FScopedLogCapture Log;
    EXPECT_FALSE(Run(TEXT("Something else")));
    EXPECT_TRUE(Log.Lines().IsEmpty());
}

TEST_F(ConsoleCommandTest, SubsystemNamesFromTheConsoleAreNotInterned)
{
    // Regression: every new Sub= name used to become an FName for the life of the process.
    FScopedLogCapture Log;
    EXPECT_TRUE(Run(TEXT("PlayTimeLimit SETUSERLIMITS Sub=ConsoleOnlyName 0 true 90")));
    EXPECT_EQ(Log.Texts(), (TArray<FString>{MissingSubsystem}));
    FName Found;
    // Building an FName from the text would itself add the name to the table, so the check asks
    // for an existing entry instead.
    EXPECT_FALSE(FName::FindExisting(FString(TEXT("ConsoleOnlyName")), Found));
}

TEST_F(ConsoleCommandTest, WarningsBelowTheCategoryVerbosityAreNotWritten)
{
    // Raises the threshold of the category to Error for this scope, which drops the
    // missing-subsystem warning. The answer must still be true, because it does not depend on what
    // gets logged.
    FScopedLogVerbosity Quiet(TEXT("LogPlayTimeLimit"), ELogVerbosity::Error);
    FScopedLogCapture Log;
    EXPECT_TRUE(Run(TEXT("PlayTimeLimit SETUSERLIMITS Sub=Abcd 0 true 90")));
    EXPECT_TRUE(Log.Lines().IsEmpty());
}

namespace
{
// RelativePath is taken from PTL_SOURCE_ROOT. A file that cannot be opened gives an empty string
// and no error, so callers have to check for empty.
std::string ReadSourceFile(const char* RelativePath)
{
    std::ifstream File(std::string(PTL_SOURCE_ROOT) + "/" + RelativePath);
    return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

// Ignores case, like the command itself, and returns nullptr if no registered table has the word.
// The table belongs to its handler, so callers must not delete it.
const IConsoleSubCommands* FindTable(const TCHAR* CommandWord)
{
    for (const IConsoleSubCommands* Table : FSelfRegisteringExec::GetAllSubCommands())
    {
        if (FCString::Stricmp(Table->GetCommandWord(), CommandWord) == 0)
        {
            return Table;
        }
    }
    return nullptr;
}
} // namespace

// A new sub-command needs four edits to pass: its table entry, its usage in backticks in the
// README, its quoted word in the fuzz dictionary and the list at the end of this test.
TEST_F(ConsoleCommandTest, TheHandlersTableIsWhatHelpFuzzerAndDocumentationSee)
{
    const IConsoleSubCommands* Table = FindTable(TEXT("PlayTimeLimit"));
    ASSERT_NE(Table, nullptr) << "the loaded module offers no sub-command table";
    const std::string Readme = ReadSourceFile("README.md");
    const std::string Dictionary = ReadSourceFile("Fuzz/FuzzWords.dict");
    ASSERT_FALSE(Readme.empty());
    ASSERT_FALSE(Dictionary.empty());
    TArray<FString> Words;
    for (int32 Index = 0; Index < Table->Num(); ++Index)
    {
        const FConsoleSubCommandText& Text = Table->GetEntryText(Index);
        Words.Add(FString(Text.Word));
        // The space before the arguments is added only if there are any, so an entry DUMP without
        // arguments is searched as `PlayTimeLimit DUMP` with no trailing blank.
        const std::string Usage = FString::Printf(TEXT("PlayTimeLimit %s%s%s"), Text.Word,
                                                  *Text.Arguments ? TEXT(" ") : TEXT(""), Text.Arguments)
                                      .ToUtf8()
                                      .Get();
        EXPECT_NE(Readme.find("`" + Usage + "`"), std::string::npos) << Usage << " is not in the README";
        // The quotes are part of the search, so a word cannot match inside a longer dictionary
        // entry.
        const std::string Quoted = std::string("\"") + FString(Text.Word).ToUtf8().Get() + "\"";
        EXPECT_NE(Dictionary.find(Quoted), std::string::npos) << Quoted << " is not in the fuzz dictionary";
        FScopedLogCapture Quiet;
        EXPECT_TRUE(Run(*(FString(TEXT("PlayTimeLimit ")) + Text.Word)))
            << "the handler does not dispatch its own word";
    }
    // Fixes the order of the table as well as its content.
    EXPECT_EQ(Words, (TArray<FString>{TEXT("DUMP"), TEXT("NOTIFYNOW"), TEXT("SETUSERLIMITS")}));
}
