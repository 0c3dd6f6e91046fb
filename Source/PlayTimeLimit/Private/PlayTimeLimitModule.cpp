#include "PlayTimeLimitModule.h"

#include "Config/ConfigCacheIni.h"
#include "Exec/ConsoleSubCommandTable.h"
#include "Online/OnlineIdentity.h"
#include "Online/OnlineSubsystem.h"
#include "PlayTimeLimitImpl.h"
#include "PlayTimeLimitLog.h"
#include "PlayTimeLimitTiers.h"
#include "Strings/Parse.h"
#include "Strings/ToBoolHelper.h"
#include "Strings/WidePlatformString.h"

DEFINE_LOG_CATEGORY(LogPlayTimeLimit);

extern "C" DLLEXPORT IModuleInterface* InitializeModule()
{
    // The module's operator new takes the memory from FMemory; the host's delete of the object runs the
    // deleting destructor compiled here, which gives it back there.
    return new FPlayTimeLimitModule();
}

FPlayTimeLimitModule::~FPlayTimeLimitModule() = default;

void FPlayTimeLimitModule::StartupModule()
{
    if (!GConfig)
    {
        return;
    }
    GConfig->GetBool(TEXT("PlayTimeLimit"), TEXT("bEnabled"), bEnabled, GEngineIni);
    if (!bEnabled)
    {
        return;
    }
    FPlayTimeLimitImpl::Get().Initialize(ReadTierTable(*GConfig, GEngineIni));
}

void FPlayTimeLimitModule::ShutdownModule()
{
    if (!bEnabled)
    {
        return;
    }
    FPlayTimeLimitImpl::Get().Shutdown();
}

namespace
{
// Moves the cursor forward by Count characters, stopping at the terminating null.
const TCHAR* AdvanceWithinText(const TCHAR* Cursor, int32 Count)
{
    for (; Count > 0 && *Cursor; --Count)
    {
        ++Cursor;
    }
    return Cursor;
}

// The next word, or empty text when the line has none.
FString NextWord(const TCHAR*& Cursor)
{
    FString Word;
    FParse::Token(Cursor, Word, false);
    return Word;
}

void SetUserLimits(FPlayTimeLimitImpl& Service, const TCHAR* Cursor)
{
    // The pair is found wherever it stands, but the cursor moves by its length from where it stands
    // now: the syntax puts the pair first.
    static constexpr int32 ShortKeyLength = 4; // "Sub="
    static constexpr int32 LongKeyLength = 10; // "Subsystem="
    FString SubsystemText;
    FParse::Value(Cursor, TEXT("Sub="), SubsystemText, true, nullptr);
    if (SubsystemText.Len() >= 1)
    {
        Cursor = AdvanceWithinText(Cursor, ShortKeyLength + SubsystemText.Len());
    }
    else
    {
        FParse::Value(Cursor, TEXT("Subsystem="), SubsystemText, true, nullptr);
        if (SubsystemText.Len() >= 1)
        {
            Cursor = AdvanceWithinText(Cursor, LongKeyLength + SubsystemText.Len());
        }
    }
    // Only a name some code interned already can name a subsystem; interning every name a console line
    // brings would grow the name table without bound.
    FName SubsystemName;
    const bool bKnownName = FName::FindExisting(SubsystemText, SubsystemName);

    const int32 LocalUserNum = FGenericWidePlatformString::Strtoi(*NextWord(Cursor), nullptr, 10);
    const bool bHasTimeLimit = FToBoolHelper::FromCStringWide(*NextWord(Cursor));
    const double PlayTimeMinutes = FGenericWidePlatformString::Atof(*NextWord(Cursor));

    IOnlineSubsystem* Subsystem = bKnownName ? IOnlineSubsystem::Get(SubsystemName) : nullptr;
    if (!Subsystem)
    {
        CORE_LOG(LogPlayTimeLimit, Warning, TEXT("SETUSERLIMITS: Missing OnlineSubsystem"));
        return;
    }
    const IOnlineIdentityPtr Identity = Subsystem->GetIdentityInterface();
    if (!Identity.IsValid())
    {
        CORE_LOG(LogPlayTimeLimit, Warning, TEXT("SETUSERLIMITS: Missing Identity interface"));
        return;
    }
    const FUniqueNetIdPtr UserId = Identity->GetUniquePlayerId(LocalUserNum);
    if (!UserId.IsValid())
    {
        CORE_LOG(LogPlayTimeLimit, Warning,
                 TEXT("SETUSERLIMITS: Could not get player id from user num=%d, ensure you are logged in first"),
                 LocalUserNum);
        return;
    }
    Service.MockUser(*UserId, bHasTimeLimit, PlayTimeMinutes);
}

void DumpState(FPlayTimeLimitImpl& Service, const TCHAR* /*Arguments*/)
{
    Service.DumpState();
}

void NotifyNow(FPlayTimeLimitImpl& Service, const TCHAR* /*Arguments*/)
{
    Service.NotifyNow();
}

const TConsoleSubCommand<FPlayTimeLimitImpl> SubCommandEntries[] = {
    {{TEXT("DUMP"), TEXT(""), TEXT("log the registry and every user's state")}, &DumpState},
    {{TEXT("NOTIFYNOW"), TEXT(""), TEXT("make every user's reminder due at the next check pass")}, &NotifyNow},
    {{TEXT("SETUSERLIMITS"), TEXT("[Sub=NAME] N FLAG MINUTES"), TEXT("look up local user N (changes nothing)")},
     &SetUserLimits},
};

const TConsoleSubCommandTable<FPlayTimeLimitImpl, 3> SubCommands(TEXT("PlayTimeLimit"), SubCommandEntries);
} // namespace

bool FPlayTimeLimitModule::Exec_Runtime(UWorld* /*InWorld*/, const TCHAR* Cmd, FOutputDevice& /*Ar*/)
{
    const TCHAR* Cursor = Cmd;
    if (!FParse::Command(Cursor, SubCommands.GetCommandWord(), true))
    {
        return false;
    }
    if (!bEnabled)
    {
        CORE_LOG(LogPlayTimeLimit, Warning, TEXT("PlayTimeLimit is not enabled by config file"));
        return false;
    }
    FPlayTimeLimitImpl& Service = FPlayTimeLimitImpl::Get();
    const TConsoleSubCommand<FPlayTimeLimitImpl>* Entry = SubCommands.Find(Cursor);
    if (!Entry)
    {
        return false;
    }
    Entry->Run(Service, Cursor);
    return true;
}

const IConsoleSubCommands* FPlayTimeLimitModule::GetSubCommands() const
{
    return &SubCommands;
}
