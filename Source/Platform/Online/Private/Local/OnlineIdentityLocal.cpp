/*
 * Keeps one id pointer per local user number: a login fills the slot, a logout clears it, and a
 * lookup hands out a shared reference to what it holds.
 */
#include "Local/OnlineIdentityLocal.h"

#include "Logging/LogMacros.h"
#include "Online/UniqueNetIdString.h"
#include "OnlineLog.h"

FOnlineIdentityLocal::~FOnlineIdentityLocal() = default;

FUniqueNetIdPtr FOnlineIdentityLocal::GetUniquePlayerId(int32 LocalUserNum) const
{
    return IsValidUserNum(LocalUserNum) ? Users[LocalUserNum] : FUniqueNetIdPtr();
}

bool FOnlineIdentityLocal::Login(int32 LocalUserNum, const FString& PlayerName)
{
    if (!IsValidUserNum(LocalUserNum))
    {
        CORE_LOG(LogOnline, Warning, TEXT("Login: local user number %d is not between 0 and %d"), LocalUserNum,
                 MAX_LOCAL_PLAYERS - 1);
        return false;
    }
    if (PlayerName.IsEmpty())
    {
        CORE_LOG(LogOnline, Warning, TEXT("Login: local user %d needs a player name"), LocalUserNum);
        return false;
    }
    // Replaces any id already in the slot; whoever still holds the old one keeps it alive through
    // their own reference.
    Users[LocalUserNum] = FUniqueNetIdString::Create(PlayerName);
    return true;
}

bool FOnlineIdentityLocal::Logout(int32 LocalUserNum)
{
    // The range check comes first because it guards the index: 8 is refused before Users[8] could
    // be read.
    if (!IsValidUserNum(LocalUserNum) || !Users[LocalUserNum])
    {
        CORE_LOG(LogOnline, Log, TEXT("Logout: local user %d is not logged in"), LocalUserNum);
        return false;
    }
    Users[LocalUserNum].Reset();
    return true;
}
