// IOnlineSubsystem: one provider of online services (identity so far), found by name:
//
//   IOnlineSubsystem* Subsystem = IOnlineSubsystem::Get();                      // the default one
//   IOnlineSubsystem* Local = IOnlineSubsystem::Get(FName(TEXT("Local")));
//
// Get only consults the subsystems the "OnlineSubsystem" module already knows; a name never loads
// anything. The pointer stays valid until that module is unloaded. Game thread only.
#pragma once

#include "CoreTypes.h"
#include "Online/OnlineIdentity.h"
#include "Strings/Name.h"

class IOnlineSubsystem
{
public:
    virtual ~IOnlineSubsystem();

    // NAME_None asks for the default subsystem: [OnlineSubsystem] DefaultPlatformService in the engine
    // configuration, "Local" when that is not set. Null when the "OnlineSubsystem" module is not loaded
    // or knows no subsystem of that name.
    static IOnlineSubsystem* Get(const FName& SubsystemName = NAME_None);

    // Null when the subsystem has no identity service.
    virtual IOnlineIdentityPtr GetIdentityInterface() const = 0;
    virtual FName GetSubsystemName() const = 0;
};
