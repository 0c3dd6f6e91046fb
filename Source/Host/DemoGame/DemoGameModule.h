// FDemoGameModule: the module object of the demo game library. At start-up it finds the play-time
// service (published as a modular feature while the PlayTimeLimit module runs), binds the service's
// record factory, and subscribes to its warnings and its game-exit request; it shows every warning as
// the game's UI would. At shut-down it withdraws all of that and unregisters and logs out its users,
// since the records' code lives in this library and is about to be unloaded.
//
// Settings, section [DemoGame] of the engine configuration: "+User=..." entries (DemoUserEntry.h),
// read by LoginUsersFromConfig; bLogoutOnZeroRate (default false): log a user out from the warning
// handler once their reward rate reaches zero; Records=Demo|Ledger (default Demo): whose records the
// service makes, the game's own (FDemoUser) or the play-time ledger's (DemoGameLedger.cpp).
#pragma once

#include "Containers/Array.h"
#include "Delegates/DelegateHandle.h"
#include "DemoGame.h"
#include "DemoGameEvents.h"
#include "DemoPlayer.h"
#include "DemoWarningPanel.h"
#include "Online/OnlineIdentity.h"
#include "Templates/SharedPointer.h"
#include "Ticker/Ticker.h"

class FPlayTimeLedger;
class FPlayTimeLimitImpl;
class FPlayTimeLedgerUser;
class FPlayTimeLimitUser;
class FUniqueNetId;
struct FPlayTimeLedgerNotice;

class FDemoGameModule : public IDemoGame
{
public:
    ~FDemoGameModule() override;

    void StartupModule() override;
    void ShutdownModule() override;

    bool LoginUser(int32 LocalUserNum, const FString& Name, int32 MinutesAlreadyPlayed, bool bLimited) override;
    bool LogoutUser(int32 LocalUserNum) override;
    bool RegisterUser(int32 LocalUserNum) override;
    bool UnregisterUser(int32 LocalUserNum) override;
    TArray<FDemoUserInfo> GetUsers() const override;
    int32 LoginUsersFromConfig() override;
    bool RequestGameExit() override;
    bool IsPlayTimeServiceRunning() const override { return Service != nullptr; }
    void SetEventListener(IDemoGameEvents* Listener) override { Events = Listener; }
    bool SetUserAway(int32 LocalUserNum, bool bAway) override;
    bool SetUserPaused(int32 LocalUserNum, bool bPaused) override;
    bool EndMatch(int32 LocalUserNum) override;
    FLocalCalendar GetCalendar() const override;

private:
    // DemoGameConfig.cpp: whether [DemoGame] Records asks for the ledger's records.
    bool ReadWantsLedgerRecords() const;
    // DemoGameLedger.cpp: binds the ledger's factory when it runs; false leaves the game's own.
    bool BindLedger();
    void UnbindLedger();
    // Every frame: each user who is not away is playing.
    bool TickActivity(float DeltaTime);
    // Null without ledger records or while the player is not registered.
    const FPlayTimeLedgerUser* FindLedgerRecord(const FDemoPlayer& Player) const;
    // Whether the player has a ledger record; one Warning naming Command when not.
    bool CheckLedgerRecord(const FDemoPlayer& Player, const TCHAR* Command) const;

    void BindToService();
    void UnbindFromService();
    void LogoutEveryone();

    // The service's callbacks.
    FPlayTimeLimitUser* CreateUserRecord(const FUniqueNetId& UserId);
    void OnWarnUserPlayTime(const FUniqueNetId& UserId, int32 PlayTimeMinutes, const FString& WarningText1,
                            const FString& WarningText2, const FString& WarningText3, float RewardRate);
    void OnGameExitByRequest();
    // The ledger's notice of the warning just broadcast: the panel and the event show its facts.
    void OnLedgerNotice(const FPlayTimeLedgerNotice& Notice);
    // Says whose time ran out, before the service's plain request.
    void OnLedgerExitRequest(const FPlayTimeLedgerNotice& Notice);
    void ShowWarning(const TSharedPtr<FDemoPlayer>& Player, FDemoWarning& Warning, FDemoWarningEvent& Event,
                     const FUniqueNetId& UserId);

    IOnlineIdentityPtr GetLocalIdentity() const;
    bool CheckLoginArguments(int32 LocalUserNum, const FString& Name) const;
    bool IsRegistered(const FUniqueNetId& UserId) const { return FindRecord(UserId) != nullptr; }
    // The service's record of the id; null when it holds none.
    FPlayTimeLimitUser* FindRecord(const FUniqueNetId& UserId) const;
    TArray<FDemoTier> GetServiceTiers() const;
    int32 FindPlayerIndex(int32 LocalUserNum) const;
    TSharedPtr<FDemoPlayer> FindPlayer(int32 LocalUserNum) const;
    TSharedPtr<FDemoPlayer> FindPlayer(const FUniqueNetId& UserId) const;
    // Logs the miss when there is no such user.
    TSharedPtr<FDemoPlayer> FindLoggedInPlayer(int32 LocalUserNum) const;

    // Null while the service does not run; then users play without limits.
    FPlayTimeLimitImpl* Service = nullptr;
    // Set while the service makes the ledger's records; the ledger outlives this module (it is
    // loaded before it, so it is unloaded after it).
    FPlayTimeLedger* Ledger = nullptr;
    FTSTicker::FDelegateHandle ActivityTickerHandle;
    FDelegateHandle WarningHandle;
    FDelegateHandle GameExitHandle;
    FDelegateHandle NoticeHandle;
    FDelegateHandle LedgerExitHandle;
    // A warning about a ledger record, shown when its notice follows in the same broadcast.
    struct FPendingWarning
    {
        FUniqueNetIdRef UserId;
        TSharedPtr<FDemoPlayer> Player;
        FDemoWarning Warning;
        FDemoWarningEvent Event;
    };
    TOptional<FPendingWarning> PendingWarning;
    // Ascending by local user number.
    TArray<TSharedRef<FDemoPlayer>> Players;
    bool bLogoutOnZeroRate = false;
    // Null while nobody listens.
    IDemoGameEvents* Events = nullptr;
};
