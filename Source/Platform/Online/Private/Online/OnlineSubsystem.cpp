#include "Online/OnlineSubsystem.h"

#include "Modules/ModuleManager.h"
#include "Online/OnlineSubsystemModule.h"

IOnlineSubsystem::~IOnlineSubsystem() = default;

IOnlineSubsystem* IOnlineSubsystem::Get(const FName& SubsystemName)
{
    IModuleInterface* Module = FModuleManager::Get().GetModule(FOnlineSubsystemModule::GetModuleName());
    // Whatever else may be registered under that name, only our module knows our subsystems.
    const FOnlineSubsystemModule* OnlineModule = dynamic_cast<const FOnlineSubsystemModule*>(Module);
    return OnlineModule ? OnlineModule->GetOnlineSubsystem(SubsystemName) : nullptr;
}
