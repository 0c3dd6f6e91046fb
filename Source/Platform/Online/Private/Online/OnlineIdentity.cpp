/*
 * Gives services without a login of their own refusing defaults, and derives the nickname from
 * whatever id GetUniquePlayerId answers.
 */
#include "Online/OnlineIdentity.h"

IOnlineIdentity::~IOnlineIdentity() = default;

bool IOnlineIdentity::Login(int32, const FString&)
{
    return false;
}

bool IOnlineIdentity::Logout(int32)
{
    return false;
}

FString IOnlineIdentity::GetPlayerNickname(int32 LocalUserNum) const
{
    const FUniqueNetIdPtr Id = GetUniquePlayerId(LocalUserNum);
    return Id ? Id->ToString() : FString();
}
