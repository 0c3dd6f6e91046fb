// Fuzzes one console line through the exec system into the command handlers of the PlayTimeLimit and
// PlayTimeLedger modules, both enabled and loaded by name after "OnlineSubsystem", with three users
// logged in on "Local" and registered with the service (Cid's record is the ledger's, in memory).
//
// Properties beyond "no crash": the answer and the log lines are the documented ones for the
// sub-command the line names (worked out from the documented steps, independently of the handler),
// and the service is left exactly as it was, except that NOTIFYNOW makes every reminder due now. A
// PlayTimeLedger line is answered, writes only to LogPlayTimeLedger, and either writes exactly one
// Warning and leaves every ledger record as it was, or writes no Warning at all.
#include "Config/ConfigCacheIni.h"
#include "Exec/SelfRegisteringExec.h"
#include "FuzzCheck.h"
#include "FuzzText.h"
#include "Logging/OutputDeviceMemory.h"
#include "Logging/OutputDeviceRedirector.h"
#include "Misc/CoreLifecycle.h"
#include "Modules/ModuleManager.h"
#include "Online/OnlineIdentity.h"
#include "Online/OnlineSubsystem.h"
#include "Online/UniqueNetIdString.h"
#include "PlayTimeLedger.h"
#include "PlayTimeLimitImpl.h"
#include "Strings/Parse.h"
#include "Strings/WidePlatformString.h"
#include "Time/PlatformTime.h"

namespace
{
// The clock stands still at this value, so a reminder made due now can be compared exactly.
constexpr double Now = 5000.0;
// Not 0, so that NOTIFYNOW setting the last tick time to 0.0 shows up as a change.
constexpr double LastPass = 4999.5;
const TCHAR* const PlayerNames[] = {TEXT("Ann"), TEXT("Bob"), TEXT("Cid")};

double FixedSeconds()
{
    return Now;
}

// A record with constant answers: whatever differs between two snapshots of such a user was
// changed from outside the record.
class FFuzzUser : public FPlayTimeLimitUser
{
public:
    FFuzzUser(const FUniqueNetIdRef& Id, bool bInLimited, int32 InMinutes)
        : FPlayTimeLimitUser(Id, FPlayTimeLimitOptionalTime(), 1.0f), bLimited(bInLimited), Minutes(InMinutes)
    {}
    bool HasTimeLimit() const override { return bLimited; }
    int32 GetPlayTimeMinutes() const override { return Minutes; }
    float GetRewardRate() const override { return 1.0f; }

    bool bLimited;
    int32 Minutes;
};

// The part of a user's record that a command could touch, copied out so that it can be compared
// after the command has run.
struct FUserState
{
    FString Id;
    // Kept apart from the time, so an unset reminder and one set to 0.0 do not compare equal.
    bool bReminderSet = false;
    double Reminder = 0.0;
    float LastKnownRewardRate = 0.0f;

    bool operator==(const FUserState&) const = default;
};

// Besides the service's own fields this holds process-wide counts and the logged-in ids, so a
// command that registers, unloads or logs out something is noticed too. The default equality takes
// in a new field by itself, but Capture must fill it.
struct FServiceState
{
    TArray<FUserState> Users;
    double LastTickTime = 0.0;
    int32 Tiers = 0;
    int32 Tickers = 0;
    int32 Publications = 0;
    int32 Execs = 0;
    int32 Modules = 0;
    bool bFactoryBound = false;
    bool bWarningSubscribed = false;
    TArray<FString> LoggedIn;

    bool operator==(const FServiceState&) const = default;
};

// Where every input starts: the reminders as registration left them, a pass half a second ago.
TArray<FPlayTimeLimitOptionalTime> InitialReminders;

// Only reads, so it can run before and after the command. Users are taken in the service's order,
// which means that a reordering counts as a change.
FServiceState Capture()
{
    FPlayTimeLimitImpl& Service = FPlayTimeLimitImpl::Get();
    FServiceState State;
    for (const TSharedRef<FPlayTimeLimitUser>& User : Service.Users)
    {
        FUserState& Entry = State.Users[State.Users.AddDefaulted()];
        Entry.Id = User->UserId->ToString();
        Entry.bReminderSet = User->NextNotificationTime.IsSet();
        // An unset reminder is stored as 0.0, since its value may not be read; equal states then
        // give equal entries.
        Entry.Reminder = Entry.bReminderSet ? User->NextNotificationTime.GetValue() : 0.0;
        Entry.LastKnownRewardRate = User->LastKnownRewardRate;
    }
    State.LastTickTime = Service.LastTickTime;
    State.Tiers = Service.ConfigEntries.Num();
    State.Tickers = FTSTicker::GetCoreTicker().GetNumTickers();
    State.Publications =
        IModularFeatures::Get().GetModularFeatureImplementationCount(IOnlinePlayTimeLimit::GetModularFeatureName());
    State.Execs = FSelfRegisteringExec::GetNumRegistered();
    State.Modules = FModuleManager::Get().GetNumLoadedModules();
    State.bFactoryBound = Service.OnRequestCreateUser.IsBound();
    State.bWarningSubscribed = Service.WarnUserPlayTimeDelegate.IsBound();
    const IOnlineIdentityPtr Identity = IOnlineSubsystem::Get(FName(TEXT("Local")))->GetIdentityInterface();
    // Goes over every local slot, not just the three used here, so a login on another one would be
    // seen.
    for (int32 UserNum = 0; UserNum < MAX_LOCAL_PLAYERS; ++UserNum)
    {
        const FUniqueNetIdPtr Id = Identity->GetUniquePlayerId(UserNum);
        // A slot with nobody logged in adds an empty string, which keeps the array index equal to
        // the user number.
        State.LoggedIn.Add(Id ? Id->ToString() : FString());
    }
    return State;
}

// Every ledger record's STATUS line.
TArray<FString> CaptureLedger()
{
    TArray<FString> Lines;
    // Set up before the command runs, because the STATUS lines reach the caller only through the
    // log.
    FScopedLogCapture Log;
    FSelfRegisteringExec::StaticExec(nullptr, TEXT("PlayTimeLedger STATUS"), *GLog);
    for (const FLogLine& Line : Log.Lines())
    {
        Lines.Add(Line.Text);
    }
    return Lines;
}

// The documented reading of a sub-command word: blanks, the word in any ASCII letter case, then no
// word character.
bool ModelCommand(const TCHAR*& Cursor, const char* Word)
{
    // Tab to carriage return is a run of five characters, so line feed, vertical tab and form feed
    // count as blanks too.
    auto IsBlank = [](TCHAR Char) { return Char == TEXT(' ') || (Char >= TEXT('\t') && Char <= TEXT('\r')); };
    auto IsWordChar = [](TCHAR Char) {
        // Everything above 0x7F counts as part of a word, so a command followed directly by an
        // accented letter is not that command.
        return (Char >= TEXT('a') && Char <= TEXT('z')) || (Char >= TEXT('A') && Char <= TEXT('Z')) ||
               (Char >= TEXT('0') && Char <= TEXT('9')) || Char == TEXT('_') || Char > 0x7F;
    };
    auto Fold = [](TCHAR Char) { return (Char >= TEXT('A') && Char <= TEXT('Z')) ? TCHAR(Char + 32) : Char; };
    // The search moves its own pointer. Cursor changes only on a full match, so Classify can try
    // the next word from the same place.
    const TCHAR* At = Cursor;
    while (IsBlank(*At))
    {
        ++At;
    }
    int32 Index = 0;
    for (; Word[Index]; ++Index)
    {
        // The terminating 0 matches no letter of the word, so a short line stops here before
        // anything past its end is read.
        if (Fold(At[Index]) != Fold(TCHAR(Word[Index])))
        {
            return false;
        }
    }
    // Refuses a longer word: "dumpall" is not "dump", while "dump=1" is and leaves "=1" to be
    // read.
    if (IsWordChar(At[Index]))
    {
        return false;
    }
    At += Index;
    // Blanks after the word are skipped as well, so the caller's cursor stands on the next word or
    // argument.
    while (IsBlank(*At))
    {
        ++At;
    }
    Cursor = At;
    return true;
}

// NotOurs is a line with neither module's word, and Unknown is a PlayTimeLimit line without a
// known sub-command. Both must go unanswered and unlogged.
enum class ESubCommand
{
    NotOurs,
    Ledger,
    Unknown,
    Dump,
    NotifyNow,
    SetUserLimits,
};

ESubCommand Classify(const TCHAR*& Cursor)
{
    // Matched on a copy, so for a ledger line the caller's cursor stays at the start; its
    // arguments are not modelled here.
    const TCHAR* Start = Cursor;
    if (ModelCommand(Start, "playtimeledger"))
    {
        return ESubCommand::Ledger;
    }
    // On a match Cursor moves past the module's word, and the checks below read from there.
    // "PlayTimeLimit dump" goes on at "dump", while "PlayTimeLimitDump" fails here because a
    // letter follows the word.
    if (!ModelCommand(Cursor, "playtimelimit"))
    {
        return ESubCommand::NotOurs;
    }
    if (ModelCommand(Cursor, "dump"))
    {
        return ESubCommand::Dump;
    }
    if (ModelCommand(Cursor, "notifynow"))
    {
        return ESubCommand::NotifyNow;
    }
    if (ModelCommand(Cursor, "setuserlimits"))
    {
        return ESubCommand::SetUserLimits;
    }
    return ESubCommand::Unknown;
}

// The message SETUSERLIMITS must write, following its documented steps; empty when none.
FString ExpectedSetUserLimitsMessage(const TCHAR* Cursor)
{
    FString Subsystem;
    FParse::Value(Cursor, TEXT("Sub="), Subsystem, true, nullptr);
    // The length of the key plus that of its value: "Sub=Local 2" skips 4 + 5 = 9 characters and
    // leaves " 2" for the token.
    int32 Skip = Subsystem.Len() >= 1 ? 4 + Subsystem.Len() : 0;
    // The long key is tried only when the short one gave no value. With "Subsystem=Local 1" the
    // skip is 10 + 5 = 15; with neither key nothing is skipped, and the first word is the user
    // number.
    if (Skip == 0)
    {
        FParse::Value(Cursor, TEXT("Subsystem="), Subsystem, true, nullptr);
        Skip = Subsystem.Len() >= 1 ? 10 + Subsystem.Len() : 0;
    }
    Cursor += Skip;
    FString Word;
    FParse::Token(Cursor, Word, false);
    // A word without leading digits reads as 0, so a missing number means user 0.
    const int32 UserNum = FGenericWidePlatformString::Strtoi(*Word, nullptr, 10);
    // An empty name asks for the default subsystem.
    IOnlineSubsystem* Found = IOnlineSubsystem::Get(Subsystem.IsEmpty() ? NAME_None : FName(*Subsystem));
    // The lookups run in a fixed order and the first that fails decides the message, so a line
    // with both a bad subsystem and a bad user number expects only the subsystem's.
    if (!Found)
    {
        return FString(TEXT("SETUSERLIMITS: Missing OnlineSubsystem"));
    }
    const IOnlineIdentityPtr Identity = Found->GetIdentityInterface();
    if (!Identity)
    {
        return FString(TEXT("SETUSERLIMITS: Missing Identity interface"));
    }
    if (!Identity->GetUniquePlayerId(UserNum))
    {
        return FString::Printf(
            TEXT("SETUSERLIMITS: Could not get player id from user num=%d, ensure you are logged in first"), UserNum);
    }
    // Every lookup succeeded, so the command is expected to write nothing.
    return FString();
}
} // namespace

// Runs once, before the first input. The settings go in before the modules load, so they are there
// when the modules start, and the clock is fixed before the users register, so no real time enters
// their reminders.
extern "C" int LLVMFuzzerInitialize(int* /*Argc*/, char*** /*Argv*/)
{
    FCoreLifecycle::Init();
    // ":memory:" is SQLite's name for a database without a file, so runs leave nothing on disk and
    // share nothing.
    GConfig->LoadFromText(GEngineIni, FString(TEXT("[PlayTimeLimit]\nbEnabled=True\n[PlayTimeLedger]\nbEnabled=True\n"
                                                   "Database=:memory:\nUtcOffsetMinutes=0\nDailyMinutes=120\n")));
    FPlatformTime::SetSecondsSource(&FixedSeconds);
    FUZZ_EXPECT(FModuleManager::Get().LoadModule(FName(TEXT("OnlineSubsystem"))), "OnlineSubsystem did not load");
    FUZZ_EXPECT(FModuleManager::Get().LoadModule(FName(TEXT("PlayTimeLimit"))), "PlayTimeLimit did not load");
    FUZZ_EXPECT(FModuleManager::Get().LoadModule(FName(TEXT("PlayTimeLedger"))), "PlayTimeLedger did not load");
    FUZZ_EXPECT(FPlayTimeLedger::Get(), "the ledger is not running");

    FPlayTimeLimitImpl& Service = FPlayTimeLimitImpl::Get();
    // Bound before the logins below, since RegisterUser needs it to get a record. Ann gets a
    // limited record, Bob an unlimited one and Cid the ledger's, so commands meet all three kinds.
    Service.OnRequestCreateUser.BindLambda([](const FUniqueNetId& Id) -> FPlayTimeLimitUser* {
        if (Id.ToString() == FString(TEXT("Cid")))
        {
            return FPlayTimeLedger::Get()->CreateUserRecord(Id);
        }
        const bool bLimited = Id.ToString() != FString(TEXT("Bob"));
        return new FFuzzUser(FUniqueNetIdString::Create(Id.ToString()), bLimited, 200);
    });
    const IOnlineIdentityPtr Identity = IOnlineSubsystem::Get(FName(TEXT("Local")))->GetIdentityInterface();
    for (int32 UserNum = 0; UserNum < 3; ++UserNum)
    {
        // The login must succeed first, because the next line dereferences the id that it creates.
        FUZZ_EXPECT(Identity->Login(UserNum, FString(PlayerNames[UserNum])), "login failed");
        Service.RegisterUser(*Identity->GetUniquePlayerId(UserNum));
    }
    FUZZ_EXPECT(Service.Users.Num() == 3, "the users were not registered");
    for (const TSharedRef<FPlayTimeLimitUser>& User : Service.Users)
    {
        // Stored in the order of Service.Users, as each input puts them back by index.
        InitialReminders.Add(User->NextNotificationTime);
    }
    return 0;
}

// Puts the service back, takes the snapshots, works out the expected result, runs the line and
// compares. The model must finish before the line runs, so that it judges the same state as the
// handler meets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FPlayTimeLimitImpl& Service = FPlayTimeLimitImpl::Get();
    // Undoes an earlier NOTIFYNOW. Without it the outcome would depend on the inputs run before,
    // and a saved crash might not repeat alone.
    for (int32 Index = 0; Index < Service.Users.Num(); ++Index)
    {
        Service.Users[Index]->NextNotificationTime = InitialReminders[Index];
    }
    Service.LastTickTime = LastPass;

    const FFuzzText Text(Data, Size);
    const FServiceState Before = Capture();
    // Taken anew for each input, because an accepted ledger line may change the records and they
    // are not put back above.
    const TArray<FString> LedgerBefore = CaptureLedger();
    const TCHAR* Rest = Text.Get();
    const ESubCommand SubCommand = Classify(Rest);
    // Rest now stands after the sub-command, where the arguments start. The handler is later given
    // the whole line again.
    const FString ExpectedMessage =
        SubCommand == ESubCommand::SetUserLimits ? ExpectedSetUserLimitsMessage(Rest) : FString();

    bool bAnswer = false;
    TArray<FLogLine> Lines;
    {
        // The inner scope ends this capture before the checks run, so the STATUS call in
        // CaptureLedger is not mixed into these lines. They are copied out because Log ends with
        // the scope.
        FScopedLogCapture Log;
        bAnswer = FSelfRegisteringExec::StaticExec(nullptr, Text.Get(), *GLog);
        Lines = Log.Lines();
    }
    // Starts as "nothing changed"; a case edits it only where its command is meant to change the
    // service.
    FServiceState Expected = Before;

    switch (SubCommand)
    {
    case ESubCommand::Ledger:
    {
        // This case returns by itself, since the category check after the switch expects
        // LogPlayTimeLimit and would fail on the ledger's lines.
        FUZZ_EXPECT(bAnswer, "a PlayTimeLedger line was answered false");
        int32 Warnings = 0;
        for (const FLogLine& Line : Lines)
        {
            FUZZ_EXPECT(Line.Category == FName(TEXT("LogPlayTimeLedger")), "a ledger message went to another category");
            FUZZ_EXPECT(Line.Verbosity == ELogVerbosity::Warning || Line.Verbosity == ELogVerbosity::Display,
                        "a ledger message is neither an answer nor a Warning");
            Warnings += Line.Verbosity == ELogVerbosity::Warning ? 1 : 0;
        }
        // Together with the next check this allows two outcomes: a single Warning alone, or one or
        // more Display lines. Two Warnings fail here, as Lines then holds at least 2, and no lines
        // at all fail at the next check.
        FUZZ_EXPECT(Warnings == 0 || Lines.Num() == 1, "a refused ledger line wrote more than its one Warning");
        FUZZ_EXPECT(Warnings == 1 || !Lines.IsEmpty(), "an accepted ledger line gave no answer");
        // STATUS is run again only after a refusal, since an accepted line may change records.
        FUZZ_EXPECT(Warnings == 0 || CaptureLedger() == LedgerBefore, "a refused ledger line changed a record");
        FUZZ_EXPECT(Capture() == Expected, "a ledger line changed the service");
        return 0;
    }
    case ESubCommand::NotOurs:
    case ESubCommand::Unknown:
        FUZZ_EXPECT(!bAnswer, "a line without a known sub-command was answered true");
        FUZZ_EXPECT(Lines.IsEmpty(), "a line without a known sub-command wrote a message");
        break;
    case ESubCommand::Dump:
        FUZZ_EXPECT(bAnswer, "DUMP was answered false");
        // Begin, End and six lines per user: 2 + 6 * 3 = 20 here. It comes before the text checks,
        // so the first and last lines are known to exist.
        FUZZ_EXPECT(Lines.Num() == 2 + 6 * Service.Users.Num(), "DUMP wrote another number of lines");
        FUZZ_EXPECT(Lines[0].Text == FString(TEXT("FPlayTimeLimitImpl::DumpState: Begin")), "DUMP began otherwise");
        FUZZ_EXPECT(Lines.Last().Text == FString(TEXT("FPlayTimeLimitImpl::DumpState: End")), "DUMP ended otherwise");
        for (const FLogLine& Line : Lines)
        {
            FUZZ_EXPECT(Line.Verbosity == ELogVerbosity::Display, "a DUMP line is not at Display");
        }
        break;
    case ESubCommand::NotifyNow:
        FUZZ_EXPECT(bAnswer, "NOTIFYNOW was answered false");
        FUZZ_EXPECT(Lines.IsEmpty(), "NOTIFYNOW wrote a message");
        Expected.LastTickTime = 0.0;
        // Every user is expected to be due, Bob without a time limit included. The time is exactly
        // Now because the clock does not move.
        for (FUserState& User : Expected.Users)
        {
            User.bReminderSet = true;
            User.Reminder = Now;
        }
        break;
    case ESubCommand::SetUserLimits:
        FUZZ_EXPECT(bAnswer, "SETUSERLIMITS was answered false");
        if (ExpectedMessage.IsEmpty())
        {
            FUZZ_EXPECT(Lines.IsEmpty(), "a complete SETUSERLIMITS lookup wrote a message");
        }
        else
        {
            // Checked before Lines[0] is read, which needs at least one line.
            FUZZ_EXPECT(Lines.Num() == 1, "SETUSERLIMITS wrote another number of messages");
            FUZZ_EXPECT(Lines[0].Text == ExpectedMessage, "SETUSERLIMITS wrote another message than its steps give");
            FUZZ_EXPECT(Lines[0].Verbosity == ELogVerbosity::Warning, "the SETUSERLIMITS message is no Warning");
        }
        break;
    }
    // For the cases that must be silent the list is empty by now, so this concerns DUMP and a
    // failed SETUSERLIMITS.
    for (const FLogLine& Line : Lines)
    {
        FUZZ_EXPECT(Line.Category == FName(TEXT("LogPlayTimeLimit")), "a message went to another category");
    }
    // Compares the whole snapshot, so a side effect on any user, count or login is caught,
    // whichever command ran.
    FUZZ_EXPECT(Capture() == Expected, "the line left the service changed beyond what its command does");
    return 0;
}
