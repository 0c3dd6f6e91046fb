// FOnlineSubsystemLocal: the built-in subsystem "Local", the default when the configuration names no
// other. Its only service is the identity of local users who log in by name.
#pragma once

#include "Online/OnlineSubsystem.h"

class FOnlineSubsystemLocal : public IOnlineSubsystem
{
public:
    FOnlineSubsystemLocal();
    ~FOnlineSubsystemLocal() override;

    IOnlineIdentityPtr GetIdentityInterface() const override { return Identity; }
    FName GetSubsystemName() const override { return GetLocalSubsystemName(); }

    static const FName& GetLocalSubsystemName();

private:
    IOnlineIdentityPtr Identity;
};
