// FPlayTimeLimitModule: the object the engine creates when it loads the PlayTimeLimit library. Its
// start-up hook reads "bEnabled" from section "PlayTimeLimit" of the engine configuration and, when
// true, starts the service; its shut-down hook stops it again. As an exec it answers the console
// command "PlayTimeLimit <sub-command>", dispatching from the one table of sub-commands in its .cpp,
// which GetSubCommands hands to help and tools.
#pragma once

#include "Exec/SelfRegisteringExec.h"
#include "Modules/ModuleInterface.h"

class FPlayTimeLimitModule : public IModuleInterface, public FSelfRegisteringExec
{
public:
    ~FPlayTimeLimitModule() override;
    // Without a configuration cache the module stays idle.
    void StartupModule() override;
    void ShutdownModule() override;
    const IConsoleSubCommands* GetSubCommands() const override;

    // Copy of the configuration key; only the start-up hook writes it.
    bool bEnabled = false;

protected:
    bool Exec_Runtime(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar) override;
};
