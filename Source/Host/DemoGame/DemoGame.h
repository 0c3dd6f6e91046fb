// IDemoGame: what the host asks of the demo game, the module library "DemoGame" that plays a small
// game on top of the play-time limit service. The host loads the library by name and talks to it only
// through these pure virtual functions, so it needs no symbol from it:
//
//   IModuleInterface* Module = FModuleManager::Get().LoadModule(FName(IDemoGame::ModuleName));
//   IDemoGame* Game = static_cast<IDemoGame*>(Module); // the library's module object is an IDemoGame
//   Game->LoginUsersFromConfig();
//
// Local users are known by their local user number (0 to MAX_LOCAL_PLAYERS - 1). Every operation
// reports what it did, or why it could not, on the log category LogDemoGame and answers whether it
// succeeded. Game thread only, and only between the module's StartupModule and ShutdownModule.
#pragma once

#include "Containers/Array.h"
#include "Containers/Optional.h"
#include "CoreTypes.h"
#include "Modules/ModuleInterface.h"
#include "Strings/String.h"
#include "Time/LocalCalendar.h"

// One logged-in local user as the game sees it.
struct FDemoUserInfo
{
    int32 LocalUserNum = 0;
    FString Name;
    // The id as text, as the service's dump shows it.
    FString UserIdText;
    // With ledger records, the limit, minutes and rate are the ledger record's (today's minutes).
    bool bLimited = true;
    // Minutes played before the login plus game time since.
    int32 PlayTimeMinutes = 0;
    // The game's own rate for those minutes: 1.0, 0.5 or 0.0.
    float RewardRate = 1.0f;
    // Warnings about this user that the play-time service broadcast since the login.
    int32 NumWarnings = 0;
    // Whether the play-time service holds a record of this user now.
    bool bRegistered = false;
    // With ledger records: today's budget and the minutes left of it; unset without a budget (or, for
    // the minutes left, without a limit) and with the game's own records.
    TOptional<int32> BudgetMinutes;
    TOptional<int32> MinutesLeft;
    // With ledger records: the ledger's day, which starts at its DayStartsAt in its time zone.
    TOptional<FCalendarDay> LedgerDay;
};

class IDemoGameEvents;

class IDemoGame : public IModuleInterface
{
public:
    static constexpr const TCHAR* ModuleName = TEXT("DemoGame");

    // Logs Name in at the "Local" identity service as LocalUserNum, replacing whoever was logged in
    // under that number, and registers the user with the play-time service (when it runs).
    virtual bool LoginUser(int32 LocalUserNum, const FString& Name, int32 MinutesAlreadyPlayed, bool bLimited) = 0;
    // Unregisters the user from the play-time service, then logs it out.
    virtual bool LogoutUser(int32 LocalUserNum) = 0;
    virtual bool RegisterUser(int32 LocalUserNum) = 0;
    virtual bool UnregisterUser(int32 LocalUserNum) = 0;
    // Logged-in users by local user number.
    virtual TArray<FDemoUserInfo> GetUsers() const = 0;
    // Logs in and registers every "+User=Name,limited|unlimited,Minutes" of section [DemoGame] of the
    // engine configuration, numbered 0, 1, ... in order; bad entries are reported and skipped.
    // Answers how many users were logged in.
    virtual int32 LoginUsersFromConfig() = 0;
    // Asks the play-time service to broadcast its game-exit request to the game.
    virtual bool RequestGameExit() = 0;
    // Whether the play-time service runs (it does when its module is enabled by configuration).
    virtual bool IsPlayTimeServiceRunning() const = 0;
    // Who is told of logins, registrations, warnings and the like (DemoGameEvents.h); null for nobody.
    // The listener must outlive the module or be replaced before it goes: the module's shut-down
    // logs its users out and tells the listener so.
    virtual void SetEventListener(IDemoGameEvents* Listener) = 0;

    // With ledger records ([DemoGame] Records=Ledger), the game tells the ledger every frame that
    // each user plays, except users who are away; paused users are paused in the ledger. Without
    // ledger records these report that there is nothing to change and answer false.
    virtual bool SetUserAway(int32 LocalUserNum, bool bAway) = 0;
    virtual bool SetUserPaused(int32 LocalUserNum, bool bPaused) = 0;
    // The user's match ends: with ledger records the game asks for grace to finish it (the ledger's
    // GraceMinutes, when a limit has ended), and says what it got.
    virtual bool EndMatch(int32 LocalUserNum) = 0;
    // The calendar the game counts days by: the ledger's while it runs, else the machine's zone with
    // days starting at 04:00.
    virtual FLocalCalendar GetCalendar() const = 0;
};
