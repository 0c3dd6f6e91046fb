// FOnlineIdentityLocal: local users 0 to MAX_LOCAL_PLAYERS - 1 log in by name and are known by an id
// of that name (FUniqueNetIdString of type "Local"), until they log out or the subsystem goes away.
#pragma once

#include "Online/OnlineIdentity.h"

class FOnlineIdentityLocal : public IOnlineIdentity
{
public:
    ~FOnlineIdentityLocal() override;

    FUniqueNetIdPtr GetUniquePlayerId(int32 LocalUserNum) const override;
    bool Login(int32 LocalUserNum, const FString& PlayerName) override;
    bool Logout(int32 LocalUserNum) override;

private:
    static bool IsValidUserNum(int32 LocalUserNum) { return LocalUserNum >= 0 && LocalUserNum < MAX_LOCAL_PLAYERS; }

    FUniqueNetIdPtr Users[MAX_LOCAL_PLAYERS];
};
