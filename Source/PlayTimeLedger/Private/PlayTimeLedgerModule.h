// FPlayTimeLedgerModule: the object the engine creates when it loads the PlayTimeLedger library. Its
// start-up hook reads section [PlayTimeLedger] of the engine configuration and, when bEnabled, makes
// the running ledger (FPlayTimeLedger::Get); its shut-down hook ends it, which writes what is left.
// As an exec it answers "PlayTimeLedger STATUS | GRANT | BUDGET | LIMIT | HISTORY ..." from the
// table in PlayTimeLedgerCommands.h, which GetSubCommands hands to help and tools.
#pragma once

#include "Exec/SelfRegisteringExec.h"
#include "Modules/ModuleInterface.h"

class FPlayTimeLedger;

class FPlayTimeLedgerModule : public IModuleInterface, public FSelfRegisteringExec
{
public:
    ~FPlayTimeLedgerModule() override;
    // Without a configuration cache the module stays idle.
    void StartupModule() override;
    void ShutdownModule() override;
    const IConsoleSubCommands* GetSubCommands() const override;

protected:
    bool Exec_Runtime(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar) override;

private:
    FPlayTimeLedger* Ledger = nullptr;
};
