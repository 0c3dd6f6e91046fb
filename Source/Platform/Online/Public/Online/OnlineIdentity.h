// IOnlineIdentity: who is signed in on a subsystem, by local user number (0 for the first player on
// this machine, up to MAX_LOCAL_PLAYERS - 1).
//
//   if (FUniqueNetIdPtr Id = Subsystem->GetIdentityInterface()->GetUniquePlayerId(0)) { ... }
//
// Bad numbers and missing users are ordinary answers (null, false, empty), never errors. Game thread only.
#pragma once

#include "CoreTypes.h"
#include "Online/UniqueNetId.h"
#include "Strings/String.h"
#include "Templates/SharedPointer.h"

// Local players one machine can have signed in at once.
inline constexpr int32 MAX_LOCAL_PLAYERS = 8;

class IOnlineIdentity
{
public:
    virtual ~IOnlineIdentity();

    // Null when the number is out of range or nobody is logged in under it.
    virtual FUniqueNetIdPtr GetUniquePlayerId(int32 LocalUserNum) const = 0;

    // Signs a local user in by name; logging in a number that is already logged in replaces that user.
    // False when the service does not offer this, the number is out of range or the name is empty.
    virtual bool Login(int32 LocalUserNum, const FString& PlayerName);
    // False when nobody is logged in under the number (or the service does not offer this).
    virtual bool Logout(int32 LocalUserNum);

    // The name to show for a local user; empty when nobody is logged in under the number.
    virtual FString GetPlayerNickname(int32 LocalUserNum) const;
};

using IOnlineIdentityPtr = TSharedPtr<IOnlineIdentity>;
