/*
 * Builds the identity service together with the subsystem, so callers of GetIdentityInterface
 * share one set of logins.
 */
#include "Local/OnlineSubsystemLocal.h"

#include "Local/OnlineIdentityLocal.h"

FOnlineSubsystemLocal::FOnlineSubsystemLocal() : Identity(MakeShared<FOnlineIdentityLocal>()) {}

FOnlineSubsystemLocal::~FOnlineSubsystemLocal() = default;

const FName& FOnlineSubsystemLocal::GetLocalSubsystemName()
{
    static const FName Local(TEXT("Local"));
    return Local;
}
