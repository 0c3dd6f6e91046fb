// FOnlineSubsystemModule: the module registered as "OnlineSubsystem". It owns the known subsystems
// from its StartupModule to its ShutdownModule; IOnlineSubsystem::Get reaches them through it.
//
//   FModuleManager::Get().LoadModule(FOnlineSubsystemModule::GetModuleName());
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Modules/ModuleInterface.h"
#include "Online/OnlineSubsystem.h"
#include "Strings/Name.h"
#include "Templates/SharedPointer.h"

class FOnlineSubsystemModule : public IModuleInterface
{
public:
    ~FOnlineSubsystemModule() override;

    // Creates the built-in subsystems; a second start-up without a shut-down changes nothing.
    void StartupModule() override;
    // Releases every subsystem; pointers handed out before become invalid.
    void ShutdownModule() override;

    // NAME_None means GetDefaultSubsystemName(). Null for a name no known subsystem has.
    IOnlineSubsystem* GetOnlineSubsystem(const FName& SubsystemName = NAME_None) const;

    // [OnlineSubsystem] DefaultPlatformService from the engine configuration; "Local" when there is no
    // configuration, no such key or an empty value.
    static FName GetDefaultSubsystemName();

    // "OnlineSubsystem", built once.
    static const FName& GetModuleName();

private:
    TArray<TSharedPtr<IOnlineSubsystem>> Subsystems;
};
