/*
 * Keeps the roster of logged-in users and connects it to the play-time service. A login adds a
 * player to Players and registers it, and the service gets the user's record from whichever
 * factory was bound at start-up, the game's or the ledger's. Warnings come back through
 * OnWarnUserPlayTime; for a user with a ledger record they wait in PendingWarning for the matching
 * notice, and both paths end in ShowWarning. Service and Ledger are null while unused, and without
 * Service users play without limits. Shut-down logs everyone out first and drops the bindings
 * afterwards.
 */
#include "DemoGameModule.h"

#include "Config/ConfigCacheIni.h"
#include "DemoGameLog.h"
#include "DemoUser.h"
#include "DemoWarningPanel.h"
#include "Features/ModularFeatures.h"
#include "Logging/OutputDeviceRedirector.h"
#include "Online/OnlineSubsystem.h"
#include "PlayTimeLedger.h"
#include "PlayTimeLedgerUser.h"
#include "PlayTimeLimitImpl.h"
#include "Time/PlatformTime.h"

#include <cmath>

DEFINE_LOG_CATEGORY(LogDemoGame);

// C linkage keeps the exported name unmangled, so it can be looked up in the library by its plain
// name.
extern "C" DLLEXPORT IModuleInterface* InitializeModule()
{
    return new FDemoGameModule();
}

namespace
{
const TCHAR* LimitText(bool bLimited)
{
    return bLimited ? TEXT("limited") : TEXT("unlimited");
}

// Copies what it needs, so the result does not depend on the player staying in the roster.
FDemoEventUser DescribeUser(const FDemoPlayer& Player)
{
    FDemoEventUser User;
    User.LocalUserNum = Player.LocalUserNum;
    User.Name = Player.Name;
    User.UserIdText = Player.UserId->ToString();
    return User;
}

// The service's own test: "not within" the tolerance, so that a NaN counts as a change.
// "2027-01-01T04:00".
FString LocalTimeText(const TOptional<FPlayTimeLedgerLocalTime>& Time)
{
    // Minutes counts from midnight: 245 gives 245 / 60 = 4 and 245 % 60 = 5, hence "T04:05". An
    // unset time gives an empty string.
    return Time ? FString::Printf(TEXT("%sT%02d:%02d"), *Time->Day.ToString(), Time->Minutes / 60, Time->Minutes % 60)
                : FString();
}

FDemoNoticeEvent DescribeNotice(const FPlayTimeLedgerNotice& Notice)
{
    FDemoNoticeEvent Facts;
    Facts.Reason = FPlayTimeLedgerNotice::ReasonName(Notice.Reason);
    Facts.PlayedMinutes = Notice.PlayedMinutes;
    Facts.MinutesLeft = Notice.Left.Minutes;
    Facts.Binding = FPlayTimeLedgerNotice::LimitName(Notice.Left.Binding);
    Facts.bPlayAllowed = Notice.bPlayAllowed;
    Facts.NextOpens = LocalTimeText(Notice.Left.NextOpens);
    Facts.WindowCloses = LocalTimeText(Notice.WindowCloses);
    return Facts;
}

// "BudgetLow (today, 10 min left, next 2027-01-01T04:00)".
FString DescribeNoticeInOneLine(const FDemoNoticeEvent& Facts)
{
    // Must come before the line is built, which reads the value of MinutesLeft.
    if (!Facts.MinutesLeft)
    {
        return Facts.Reason + TEXT(" (no limit)");
    }
    FString Line = FString::Printf(TEXT("%s (%s, %d min left"), *Facts.Reason, *Facts.Binding, *Facts.MinutesLeft);
    if (!Facts.NextOpens.IsEmpty())
    {
        Line += FString::Printf(TEXT(", next %s"), *Facts.NextOpens);
    }
    return Line + TEXT(")");
}

// Comparisons with a NaN are false, so the negation turns them into a change. Floats just below
// 1.0 lie about 6e-8 apart, so near that rate the tolerance accepts equal values only, while a
// step from 1.0 to 0.5 is clearly a change.
bool IsRateChange(float Rate, float KnownRate)
{
    constexpr float RewardRateTolerance = 1e-8f;
    return !(std::fabs(Rate - KnownRate) <= RewardRateTolerance);
}
} // namespace

FDemoGameModule::~FDemoGameModule() = default;

void FDemoGameModule::StartupModule()
{
    if (GConfig)
    {
        GConfig->GetBool(TEXT("DemoGame"), TEXT("bLogoutOnZeroRate"), bLogoutOnZeroRate, GEngineIni);
    }
    BindToService();
}

// The order matters: logging out needs Service to unregister the users, and unbinding sets it to
// null. The other way round, the records would stay in the service and the listener would hear of
// no unregistration.
void FDemoGameModule::ShutdownModule()
{
    LogoutEveryone();
    UnbindFromService();
}

void FDemoGameModule::BindToService()
{
    // Asked before Get() is called. Returning here leaves Service null, which the other methods
    // take as "no service".
    if (!IModularFeatures::Get().IsModularFeatureAvailable(IOnlinePlayTimeLimit::GetModularFeatureName()))
    {
        CORE_LOG(LogDemoGame, Display, TEXT("The play-time service is not running: users play without limits"));
        return;
    }
    // The feature is published by the service object itself, which Get() answers.
    Service = &FPlayTimeLimitImpl::Get();
    // The service has one record factory, so either the ledger's or the game's is bound.
    // BindLedger binds on Service, which is why that is set first.
    if (!BindLedger())
    {
        Service->OnRequestCreateUser.BindRaw(this, &FDemoGameModule::CreateUserRecord);
    }
    // The handles are kept because the delegates hold a raw pointer to this module and must be
    // removed through them before it goes.
    WarningHandle = Service->GetWarnUserPlayTimeDelegate().AddRaw(this, &FDemoGameModule::OnWarnUserPlayTime);
    GameExitHandle = Service->OnGameExitByRequest.AddRaw(this, &FDemoGameModule::OnGameExitByRequest);
}

// Takes back what BindToService set up. Unbinding the factory covers both cases, the game's and
// the ledger's. Service is cleared last because the steps before it use it; a second call then
// returns at once.
void FDemoGameModule::UnbindFromService()
{
    if (!Service)
    {
        return;
    }
    Service->OnGameExitByRequest.Remove(GameExitHandle);
    Service->GetWarnUserPlayTimeDelegate().Remove(WarningHandle);
    Service->OnRequestCreateUser.Unbind();
    UnbindLedger();
    GameExitHandle.Reset();
    WarningHandle.Reset();
    Service = nullptr;
}

// Shut-down's own loop in place of LogoutUser: it writes one summary line instead of several lines
// per user, while the listener is still told of the single users. It works from the end of the
// roster, so removing a player moves no other.
void FDemoGameModule::LogoutEveryone()
{
    // Both values are taken up front for the closing message, as the loop empties the roster.
    const int32 NumPlayers = Players.Num();
    const bool bUnregistering = Service != nullptr;
    while (!Players.IsEmpty())
    {
        // This reference keeps the player alive after Pop, for the OnLogout description.
        const TSharedRef<FDemoPlayer> Player = Players.Last();
        if (Service)
        {
            // Asked before unregistering, because afterwards the record that would answer is gone.
            const bool bWasRegistered = IsRegistered(*Player->UserId);
            Service->UnregisterUser(*Player->UserId);
            if (bWasRegistered && Events)
            {
                Events->OnUnregister(DescribeUser(*Player));
            }
        }
        if (const IOnlineIdentityPtr Identity = GetLocalIdentity())
        {
            Identity->Logout(Player->LocalUserNum);
        }
        Players.Pop();
        if (Events)
        {
            Events->OnLogout(DescribeUser(*Player));
        }
    }
    if (NumPlayers > 0)
    {
        CORE_LOG(LogDemoGame, Display, TEXT("Shutting down: %d %s %slogged out"), NumPlayers,
                 NumPlayers == 1 ? TEXT("user") : TEXT("users"), bUnregistering ? TEXT("unregistered and ") : TEXT(""));
    }
}

IOnlineIdentityPtr FDemoGameModule::GetLocalIdentity() const
{
    static const FName LocalSubsystemName(TEXT("Local"));
    IOnlineSubsystem* Subsystem = IOnlineSubsystem::Get(LocalSubsystemName);
    // Null when there is no "Local" subsystem, so callers test the result before using it.
    return Subsystem ? Subsystem->GetIdentityInterface() : IOnlineIdentityPtr();
}

// Changes nothing, and LoginUser runs it first, so refused arguments leave the roster as it was. A
// number already in use is no reason to refuse, because LoginUser replaces that user.
bool FDemoGameModule::CheckLoginArguments(int32 LocalUserNum, const FString& Name) const
{
    if (LocalUserNum < 0 || LocalUserNum >= MAX_LOCAL_PLAYERS)
    {
        CORE_LOG(LogDemoGame, Warning, TEXT("Login: local user number %d is out of range (0 to %d)"), LocalUserNum,
                 MAX_LOCAL_PLAYERS - 1);
        return false;
    }
    if (Name.IsEmpty())
    {
        CORE_LOG(LogDemoGame, Warning, TEXT("Login: the name is empty"));
        return false;
    }
    for (const TSharedRef<FDemoPlayer>& Player : Players)
    {
        // Local ids are made from the name, so two users of one name would be one user to the service.
        if (Player->LocalUserNum != LocalUserNum && Player->Name == Name)
        {
            CORE_LOG(LogDemoGame, Warning, TEXT("Login: %s is already logged in as local user %d"), *Name,
                     Player->LocalUserNum);
            return false;
        }
    }
    return true;
}

// Works in a fixed order: check, log out the previous holder of the number, log in at the identity
// service, add to the roster, tell the listener, register. The answer is about the login alone; a
// failed registration does not turn it into false.
bool FDemoGameModule::LoginUser(int32 LocalUserNum, const FString& Name, int32 MinutesAlreadyPlayed, bool bLimited)
{
    if (!CheckLoginArguments(LocalUserNum, Name))
    {
        return false;
    }
    const IOnlineIdentityPtr Identity = GetLocalIdentity();
    // Checked before the previous user is logged out, so a missing identity service costs nobody
    // their login.
    if (!Identity)
    {
        CORE_LOG(LogDemoGame, Warning, TEXT("Login: the \"Local\" identity service is not available"));
        return false;
    }
    // Tested first because LogoutUser would warn about a number nobody holds.
    if (FindPlayerIndex(LocalUserNum) != INDEX_NONE)
    {
        LogoutUser(LocalUserNum);
    }
    const FUniqueNetIdPtr UserId =
        Identity->Login(LocalUserNum, Name) ? Identity->GetUniquePlayerId(LocalUserNum) : FUniqueNetIdPtr();
    // Covers a refused login and a login that yields no id. Whoever held the number before stays
    // logged out.
    if (!UserId)
    {
        CORE_LOG(LogDemoGame, Warning, TEXT("Login: the identity service refused %s as local user %d"), *Name,
                 LocalUserNum);
        return false;
    }
    // Negative minutes count as none: -5 becomes 0.
    const int32 MinutesAtLogin = MinutesAlreadyPlayed > 0 ? MinutesAlreadyPlayed : 0;
    const TSharedRef<FDemoPlayer> Player = MakeShared<FDemoPlayer>(LocalUserNum, Name, UserId.ToSharedRef(), bLimited,
                                                                   MinutesAtLogin, FPlatformTime::Seconds());
    // The player has to be in the roster before RegisterUser runs, which looks it up by number, as
    // CreateUserRecord does by id.
    Players.Add(Player);
    // Keeps the roster ascending by local user number, the order GetUsers promises. Numbers are
    // unique in it, so there are no ties to settle.
    Players.Sort([](const TSharedRef<FDemoPlayer>& Left, const TSharedRef<FDemoPlayer>& Right) {
        return Left->LocalUserNum < Right->LocalUserNum;
    });
    if (Ledger)
    {
        CORE_LOG(LogDemoGame, Display, TEXT("%s logged in as local user %d (the ledger keeps the play time)"), *Name,
                 LocalUserNum);
    }
    else
    {
        CORE_LOG(LogDemoGame, Display, TEXT("%s logged in as local user %d (%s, %d minutes already played)"), *Name,
                 LocalUserNum, LimitText(bLimited), MinutesAtLogin);
    }
    // Told before registration, so the listener hears of the login first and of the registration
    // after it.
    if (Events)
    {
        Events->OnLogin(DescribeUser(*Player));
    }
    if (Service)
    {
        RegisterUser(LocalUserNum);
    }
    return true;
}

bool FDemoGameModule::LogoutUser(int32 LocalUserNum)
{
    // Holding the player here keeps it valid to the end of the method, after it has left the
    // roster.
    const TSharedPtr<FDemoPlayer> Player = FindLoggedInPlayer(LocalUserNum);
    if (!Player)
    {
        return false;
    }
    // Skips users without a record, for whom the service would report a pointless unregistration.
    if (Service && IsRegistered(*Player->UserId))
    {
        UnregisterUser(LocalUserNum);
    }
    if (const IOnlineIdentityPtr Identity = GetLocalIdentity())
    {
        Identity->Logout(LocalUserNum);
    }
    // Found again: unregistering may have run game code that changed the roster.
    const int32 Index = FindPlayerIndex(LocalUserNum);
    // The number alone is not enough: another player may hold it by now, and that one must stay.
    if (Index != INDEX_NONE && Players[Index].Get() == Player.Get())
    {
        Players.RemoveAt(Index);
    }
    CORE_LOG(LogDemoGame, Display, TEXT("%s logged out (local user %d)"), *Player->Name, LocalUserNum);
    if (Events)
    {
        Events->OnLogout(DescribeUser(*Player));
    }
    return true;
}

bool FDemoGameModule::RegisterUser(int32 LocalUserNum)
{
    const TSharedPtr<FDemoPlayer> Player = FindLoggedInPlayer(LocalUserNum);
    if (!Player)
    {
        return false;
    }
    if (!Service)
    {
        CORE_LOG(LogDemoGame, Display, TEXT("Register: the play-time service is not running; %s plays without limits"),
                 *Player->Name);
        return false;
    }
    // Asked beforehand, as a record found afterwards could be an old one. True is answered just
    // when this call brought the record about.
    const bool bWasRegistered = IsRegistered(*Player->UserId);
    // Also when already registered: the service reports that itself.
    Service->RegisterUser(*Player->UserId);
    const FPlayTimeLimitUser* Record = FindRecord(*Player->UserId);
    // Without a record the registration failed, for instance because the factory answered null.
    if (bWasRegistered || !Record)
    {
        return false;
    }
    // The starting point for OnWarnUserPlayTime: a first warning at this same rate is taken as a
    // reminder, not as a rate change.
    Player->RateKnownToService = Record->LastKnownRewardRate;
    CORE_LOG(LogDemoGame, Display, TEXT("%s registered with the play-time service"), *Player->Name);
    if (Events)
    {
        Events->OnRegister(DescribeUser(*Player), GetServiceTiers());
    }
    return true;
}

bool FDemoGameModule::UnregisterUser(int32 LocalUserNum)
{
    const TSharedPtr<FDemoPlayer> Player = FindLoggedInPlayer(LocalUserNum);
    if (!Player)
    {
        return false;
    }
    if (!Service)
    {
        CORE_LOG(LogDemoGame, Display, TEXT("Unregister: the play-time service is not running"));
        return false;
    }
    // Remembered because the record is gone after the call, and the log line, the event and the
    // answer depend on it.
    const bool bWasRegistered = IsRegistered(*Player->UserId);
    // Also when not registered: the service reports that itself.
    Service->UnregisterUser(*Player->UserId);
    if (!bWasRegistered)
    {
        return false;
    }
    CORE_LOG(LogDemoGame, Display, TEXT("%s unregistered from the play-time service"), *Player->Name);
    if (Events)
    {
        Events->OnUnregister(DescribeUser(*Player));
    }
    return true;
}

TArray<FDemoUserInfo> FDemoGameModule::GetUsers() const
{
    TArray<FDemoUserInfo> Users;
    for (const TSharedRef<FDemoPlayer>& Player : Players)
    {
        // The reference is good until the next element is added, since growing the array may move
        // its elements.
        FDemoUserInfo& Info = Users[Users.AddDefaulted()];
        Info.LocalUserNum = Player->LocalUserNum;
        Info.Name = Player->Name;
        Info.UserIdText = Player->UserId->ToString();
        // The ledger's record answers for the ledger's users; the game's own numbers do not count then.
        const FPlayTimeLedgerUser* Record = FindLedgerRecord(*Player);
        // Chosen per user: someone logged in but without a ledger record is described by the
        // game's own numbers, even while the ledger is in use.
        Info.bLimited = Record ? Record->HasTimeLimit() : Player->bLimited;
        Info.PlayTimeMinutes = Record ? Record->GetPlayTimeMinutes() : Player->GetPlayTimeMinutes();
        Info.RewardRate = Record ? Record->GetRewardRate() : Player->GetRewardRate(Service);
        // Without a ledger record the optional fields stay unset.
        if (Record)
        {
            Info.BudgetMinutes = Record->GetBudgetMinutes();
            Info.MinutesLeft = Record->GetMinutesLeftToday();
            Info.LedgerDay = Record->GetDay();
        }
        Info.NumWarnings = Player->NumWarnings;
        Info.bRegistered = Service && IsRegistered(*Player->UserId);
    }
    return Users;
}

bool FDemoGameModule::RequestGameExit()
{
    if (!Service)
    {
        CORE_LOG(LogDemoGame, Display, TEXT("Exit request: the play-time service is not running"));
        return false;
    }
    // The request comes back through OnGameExitByRequest. True means that the service was asked,
    // not that the game has ended.
    Service->GameExitByRequest();
    return true;
}

// The record factory when the game keeps its own records. The service passes an id, so the player
// is looked up by it; null for an unknown id means no record, and RegisterUser then answers false.
FPlayTimeLimitUser* FDemoGameModule::CreateUserRecord(const FUniqueNetId& UserId)
{
    const TSharedPtr<FDemoPlayer> Player = FindPlayer(UserId);
    if (!Player)
    {
        CORE_LOG(LogDemoGame, Warning, TEXT("No logged-in user has the id [%s]; no record made"), *UserId.ToString());
        return nullptr;
    }
    // Service can be dereferenced because this factory is bound after it is set and unbound before
    // it is cleared.
    return new FDemoUser(Player.ToSharedRef(), *Service);
}

// Builds two forms of the warning, one for the text panel and one for the listener. Player may be
// null, as the service can warn about an id that nobody in the roster has; the raw id then serves
// as label.
void FDemoGameModule::OnWarnUserPlayTime(const FUniqueNetId& UserId, int32 PlayTimeMinutes, const FString& WarningText1,
                                         const FString& WarningText2, const FString& WarningText3, float RewardRate)
{
    const TSharedPtr<FDemoPlayer> Player = FindPlayer(UserId);
    // The game's own records count their warnings in OnWarned; the ledger's records are not the game's.
    if (Ledger && Player)
    {
        ++Player->NumWarnings;
    }
    FDemoWarning Warning;
    Warning.GameSeconds = FPlatformTime::Seconds();
    Warning.UserLabel =
        Player ? FString::Printf(TEXT("%s (local user %d)"), *Player->Name, Player->LocalUserNum) : UserId.ToString();
    Warning.PlayTimeMinutes = PlayTimeMinutes;
    Warning.Text1 = WarningText1;
    Warning.Text2 = WarningText2;
    Warning.Text3 = WarningText3;
    Warning.RewardRate = RewardRate;
    // The service compared the rate with the one it last acted on; the game follows that rate, so it
    // can tell which of the two reasons this warning has. A stranger's warnings count as reminders.
    const bool bRateChanged = Player && IsRateChange(RewardRate, Player->RateKnownToService);
    // Following the rate makes the next comparison right: after registration at 1.0, a warning at
    // 0.5 is a change and 0.5 is stored, so a second warning at 0.5 is a reminder.
    if (bRateChanged)
    {
        Player->RateKnownToService = RewardRate;
    }
    FDemoWarningEvent Event;
    Event.PlayTimeMinutes = PlayTimeMinutes;
    Event.RewardRate = RewardRate;
    Event.bRateChanged = bRateChanged;
    Event.Text1 = WarningText1;
    Event.Text2 = WarningText2;
    Event.Text3 = WarningText3;
    // Users without a ledger record get no notice to wait for, so their warning is shown at once.
    if (const FPlayTimeLedgerUser* Record = Ledger ? Ledger->FindUser(UserId) : nullptr)
    {
        // Its notice comes right after this broadcast, in the same frame.
        PendingWarning = FPendingWarning{Record->UserId, Player, Warning, Event};
        return;
    }
    ShowWarning(Player, Warning, Event, UserId);
}

// Writes a log line and nothing more; the user stays logged in. The notice may carry no id, or one
// the roster does not know, and both are logged as a stranger.
void FDemoGameModule::OnLedgerExitRequest(const FPlayTimeLedgerNotice& Notice)
{
    const TSharedPtr<FDemoPlayer> Player = Notice.UserId ? FindPlayer(*Notice.UserId) : TSharedPtr<FDemoPlayer>();
    GLog->Log(*FString::Printf(TEXT("[DemoGame] The play-time ledger asks the game to end for %s: %s"),
                               Player ? *Player->Name : TEXT("a stranger"),
                               FPlayTimeLedgerNotice::ReasonName(Notice.Reason)));
}

// Second half of the path that OnWarnUserPlayTime starts: adds the notice's facts to the held
// warning and shows it.
void FDemoGameModule::OnLedgerNotice(const FPlayTimeLedgerNotice& Notice)
{
    // Notices also come without a warning. One that belongs to another user leaves the held
    // warning in place.
    if (!PendingWarning || !Notice.UserId || !(*PendingWarning->UserId == *Notice.UserId))
    {
        return;
    }
    FPendingWarning Pending = std::move(PendingWarning.GetValue());
    // Moving the value out leaves the optional set, so it is cleared explicitly. This happens
    // before ShowWarning, which may call the listener and log the user out, so that a new warning
    // arising there finds the slot free and is not wiped afterwards.
    PendingWarning.Reset();
    FDemoNoticeEvent Facts = DescribeNotice(Notice);
    // The one-line text is made first, because the next line moves Facts into the event.
    Pending.Warning.Reason = DescribeNoticeInOneLine(Facts);
    Pending.Event.Notice = std::move(Facts);
    ShowWarning(Pending.Player, Pending.Warning, Pending.Event, *Pending.UserId);
}

// The common end of both warning paths: panel lines to the log, then the listener, then perhaps a
// logout.
void FDemoGameModule::ShowWarning(const TSharedPtr<FDemoPlayer>& Player, FDemoWarning& Warning,
                                  FDemoWarningEvent& Event, const FUniqueNetId& UserId)
{
    for (const FString& Line : FDemoWarningPanel::Format(Warning))
    {
        GLog->Log(Line);
    }
    if (Events)
    {
        FDemoEventUser User;
        if (Player)
        {
            User = DescribeUser(*Player);
        }
        else
        {
            // The number stays INDEX_NONE and the name empty, which marks a stranger to the
            // listener.
            User.UserIdText = UserId.ToString();
        }
        Events->OnWarning(User, Event);
    }

    // Comes last, so the listener gets the warning before the logout it leads to. A rate of 0.5
    // keeps the user in, 0.0 logs out, and strangers have no login to end.
    if (bLogoutOnZeroRate && Player && Warning.RewardRate <= 0.0f)
    {
        CORE_LOG(LogDemoGame, Display, TEXT("%s earns no rewards any more: logging out"), *Player->Name);
        LogoutUser(Player->LocalUserNum);
    }
}

// Logs and passes the request on; the roster and the registrations stay as they are.
void FDemoGameModule::OnGameExitByRequest()
{
    GLog->Log(TEXT("[DemoGame] The play-time service asks the game to exit: saving and returning to the title screen"));
    if (Events)
    {
        Events->OnGameExitRequest();
    }
}

// The pointer belongs to the service's registry, so use it at once and do not keep it past an
// unregistration. Null stands for no service as well as for an unknown id.
FPlayTimeLimitUser* FDemoGameModule::FindRecord(const FUniqueNetId& UserId) const
{
    if (!Service)
    {
        return nullptr;
    }
    // The service's by-id queries warn about an id it does not hold, and it has no silent one, so the
    // game reads the public registry; it calls nothing in a record, so nothing can change it meanwhile.
    for (const TSharedRef<FPlayTimeLimitUser>& Record : Service->Users)
    {
        // Compares the ids by value, as equal ids may be separate objects.
        if (*Record->UserId == UserId)
        {
            return Record.Get();
        }
    }
    return nullptr;
}

// Needs Service to be set; RegisterUser, which calls it, has returned before this point when it is
// null. Rows keep the order of the service's table.
TArray<FDemoTier> FDemoGameModule::GetServiceTiers() const
{
    TArray<FDemoTier> Tiers;
    for (const FPlayTimeLimitConfigEntry& Entry : Service->ConfigEntries)
    {
        FDemoTier& Tier = Tiers[Tiers.AddDefaulted()];
        Tier.FromMinutes = Entry.ThresholdMinutes;
        Tier.ReminderMinutes = Entry.NotificationRateMinutes;
        Tier.RewardRate = Entry.RewardRate;
    }
    return Tiers;
}

// The index holds until the roster changes: a login sorts it and a logout closes the gap.
// LogoutUser therefore searches again after unregistering.
int32 FDemoGameModule::FindPlayerIndex(int32 LocalUserNum) const
{
    for (int32 Index = 0; Index < Players.Num(); ++Index)
    {
        if (Players[Index]->LocalUserNum == LocalUserNum)
        {
            return Index;
        }
    }
    return INDEX_NONE;
}

TSharedPtr<FDemoPlayer> FDemoGameModule::FindPlayer(int32 LocalUserNum) const
{
    const int32 Index = FindPlayerIndex(LocalUserNum);
    return Index != INDEX_NONE ? TSharedPtr<FDemoPlayer>(Players[Index]) : TSharedPtr<FDemoPlayer>();
}

// Says nothing when the id is unknown, since warnings and notices may concern strangers; the
// callers decide what that means.
TSharedPtr<FDemoPlayer> FDemoGameModule::FindPlayer(const FUniqueNetId& UserId) const
{
    for (const TSharedRef<FDemoPlayer>& Player : Players)
    {
        if (*Player->UserId == UserId)
        {
            return Player;
        }
    }
    return TSharedPtr<FDemoPlayer>();
}

// For operations named by a local user number: the warning is written here, so callers just return
// false on null. Code that expects a free number, such as LoginUser, uses the silent
// FindPlayerIndex.
TSharedPtr<FDemoPlayer> FDemoGameModule::FindLoggedInPlayer(int32 LocalUserNum) const
{
    TSharedPtr<FDemoPlayer> Player = FindPlayer(LocalUserNum);
    if (!Player)
    {
        CORE_LOG(LogDemoGame, Warning, TEXT("Nobody is logged in as local user %d"), LocalUserNum);
    }
    return Player;
}
