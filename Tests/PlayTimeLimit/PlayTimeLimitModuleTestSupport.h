// A fixture that drives the PlayTimeLimit library as the engine does: configuration from INI text,
// the "OnlineSubsystem" and "PlayTimeLimit" modules loaded by name through the module manager.
#pragma once

#include "Config/ConfigCacheIni.h"
#include "Exec/SelfRegisteringExec.h"
#include "Logging/OutputDeviceRedirector.h"
#include "Misc/CoreLifecycle.h"
#include "Modules/ModuleManager.h"
#include "PlayTimeLimitTestSupport.h"

class FPlayTimeLimitModuleTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        FModuleManager::Get().UnloadModule(FName(TEXT("PlayTimeLimit")));
        FModuleManager::Get().UnloadModule(FName(TEXT("OnlineSubsystem")));
        FPlayTimeLimitImpl::Get().Shutdown();
        FCoreLifecycle::Exit();
    }

    // Null Ini: no configuration cache at all.
    IModuleInterface* LoadWithConfig(const TCHAR* Ini)
    {
        FCoreLifecycle::Exit();
        if (Ini)
        {
            FCoreLifecycle::Init();
            GConfig->LoadFromText(GEngineIni, FString(Ini));
        }
        FModuleManager::Get().LoadModule(FName(TEXT("OnlineSubsystem")));
        return FModuleManager::Get().LoadModule(FName(TEXT("PlayTimeLimit")));
    }

    static int32 Publications()
    {
        return IModularFeatures::Get().GetModularFeatureImplementationCount(
            IOnlinePlayTimeLimit::GetModularFeatureName());
    }
    static bool Run(const TCHAR* Line) { return FSelfRegisteringExec::StaticExec(nullptr, Line, *GLog); }

    // The module's switch as the console sees it: a disabled module refuses every sub-command.
    static bool IsEnabled()
    {
        FScopedLogCapture Quiet;
        return Run(TEXT("PlayTimeLimit NOTIFYNOW"));
    }

    static int32 Tickers() { return FTSTicker::GetCoreTicker().GetNumTickers(); }
};
