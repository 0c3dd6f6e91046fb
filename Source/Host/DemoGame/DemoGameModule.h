// FDemoGameModule: the module object of the demo game library. At start-up it finds the play-time
// service (published as a modular feature while the PlayTimeLimit module runs), binds the service's
// record factory, and subscribes to its warnings and its game-exit request; it shows every warning as
// the game's UI would. At shut-down it withdraws all of that and unregisters and logs out its users,
// since the records' code lives in this library and is about to be unloaded.
//
// Settings, section [DemoGame] of the engine configuration: "+User=..." entries (DemoUserEntry.h),
// read by LoginUsersFromConfig, and bLogoutOnZeroRate (default false): log a user out from the
// warning handler once their reward rate reaches zero.
#pragma once

#include "Containers/Array.h"
#include "Delegates/DelegateHandle.h"
#include "DemoGame.h"
#include "DemoGameEvents.h"
#include "DemoPlayer.h"
#include "Online/OnlineIdentity.h"
#include "Templates/SharedPointer.h"

class FPlayTimeLimitImpl;
class FPlayTimeLimitUser;
class FUniqueNetId;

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

private:
    void BindToService();
    void UnbindFromService();
    void LogoutEveryone();

    // The service's callbacks.
    FPlayTimeLimitUser* CreateUserRecord(const FUniqueNetId& UserId);
    void OnWarnUserPlayTime(const FUniqueNetId& UserId, int32 PlayTimeMinutes, const FString& WarningText1,
                            const FString& WarningText2, const FString& WarningText3, float RewardRate);
    void OnGameExitByRequest();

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
    FDelegateHandle WarningHandle;
    FDelegateHandle GameExitHandle;
    // Ascending by local user number.
    TArray<TSharedRef<FDemoPlayer>> Players;
    bool bLogoutOnZeroRate = false;
    // Null while nobody listens.
    IDemoGameEvents* Events = nullptr;
};
