/*
 * Holds the subsystems in an array from start-up to shut-down and finds one by comparing names in
 * order. A lookup without a name first takes the default from the configuration, falling back to
 * the local subsystem. Callers get raw pointers, while the array keeps the ownership.
 */
#include "Online/OnlineSubsystemModule.h"

#include "Config/ConfigCacheIni.h"
#include "Local/OnlineSubsystemLocal.h"

FOnlineSubsystemModule::~FOnlineSubsystemModule()
{
    // Destruction without a shut-down still releases the subsystems, newest first.
    ShutdownModule();
}

void FOnlineSubsystemModule::StartupModule()
{
    if (Subsystems.IsEmpty())
    {
        Subsystems.Add(MakeShared<FOnlineSubsystemLocal>());
    }
}

void FOnlineSubsystemModule::ShutdownModule()
{
    while (!Subsystems.IsEmpty())
    {
        // Out of the array first: a subsystem's destructor may look subsystems up.
        TSharedPtr<IOnlineSubsystem> Released = Subsystems.Pop(false);
        Released.Reset();
    }
    Subsystems.Empty();
}

IOnlineSubsystem* FOnlineSubsystemModule::GetOnlineSubsystem(const FName& SubsystemName) const
{
    // Read anew on each such lookup, so a changed setting counts from the next call.
    const FName Wanted = SubsystemName.IsNone() ? GetDefaultSubsystemName() : SubsystemName;
    for (const TSharedPtr<IOnlineSubsystem>& Subsystem : Subsystems)
    {
        if (Subsystem->GetSubsystemName() == Wanted)
        {
            return Subsystem.Get();
        }
    }
    return nullptr;
}

FName FOnlineSubsystemModule::GetDefaultSubsystemName()
{
    FString Configured;
    if (GConfig && GConfig->GetString(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), Configured, GEngineIni))
    {
        Configured.TrimStartAndEndInline();
        // Trimming first makes a value of nothing but blanks count as not set.
        if (!Configured.IsEmpty())
        {
            return FName(Configured);
        }
    }
    return FOnlineSubsystemLocal::GetLocalSubsystemName();
}

const FName& FOnlineSubsystemModule::GetModuleName()
{
    static const FName ModuleName(TEXT("OnlineSubsystem"));
    return ModuleName;
}

// C linkage keeps the exported name unmangled, so it can be looked up by that plain name.
extern "C" DLLEXPORT IModuleInterface* InitializeModule()
{
    return new FOnlineSubsystemModule();
}
