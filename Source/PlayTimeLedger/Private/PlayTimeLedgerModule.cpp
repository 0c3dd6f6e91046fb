/*
 * Ties one ledger's life to the module's start-up and shut-down and passes console lines on to it.
 * Start-up builds the ledger from the settings and publishes the same pointer in RunningLedger, so
 * the module owns the object and callers of Get only borrow it. Without a ledger, Get answers null
 * and the console command is refused with a warning.
 */
#include "PlayTimeLedgerModule.h"

#include "Config/ConfigCacheIni.h"
#include "PlayTimeLedger.h"
#include "PlayTimeLedgerCommands.h"
#include "PlayTimeLedgerLog.h"
#include "PlayTimeLimitImpl.h"
#include "Store/Postgres/PostgresClientLibrary.h"
#include "Strings/Parse.h"
#include "Texts/IcuLibraries.h"

namespace
{
// The module's ledger, which FPlayTimeLedger::Get answers: one module object per loaded library.
FPlayTimeLedger* RunningLedger = nullptr;
} // namespace

extern "C" DLLEXPORT IModuleInterface* InitializeModule()
{
    return new FPlayTimeLedgerModule();
}

FPlayTimeLedger* FPlayTimeLedger::Get()
{
    return RunningLedger;
}

FPlayTimeLedgerModule::~FPlayTimeLedgerModule()
{
    ShutdownModule();
}

void FPlayTimeLedgerModule::StartupModule()
{
    FPostgresClientLibrary::KeepLoaded();
    FIcuLibraries::KeepLoaded();
    // A repeated start-up keeps the running ledger, as a second one would overwrite the only
    // owning pointer.
    if (!GConfig || Ledger)
    {
        return;
    }
    const FPlayTimeLedgerSettings Settings = FPlayTimeLedgerSettings::ReadFromConfig(*GConfig, GEngineIni);
    if (!Settings.bEnabled)
    {
        return;
    }
    Ledger = new FPlayTimeLedger(FPlayTimeLimitImpl::Get(), Settings);
    RunningLedger = Ledger;
}

void FPlayTimeLedgerModule::ShutdownModule()
{
    if (!Ledger)
    {
        return;
    }
    // Cleared before the delete, so Get answers null while the ledger's destructor runs.
    RunningLedger = nullptr;
    delete Ledger;
    Ledger = nullptr;
}

const IConsoleSubCommands* FPlayTimeLedgerModule::GetSubCommands() const
{
    return &FPlayTimeLedgerCommands::GetTable();
}

bool FPlayTimeLedgerModule::Exec_Runtime(UWorld* /*InWorld*/, const TCHAR* Cmd, FOutputDevice& Ar)
{
    const TCHAR* Cursor = Cmd;
    if (!FParse::Command(Cursor, TEXT("PlayTimeLedger"), true))
    {
        return false;
    }
    if (!Ledger)
    {
        CORE_LOG(LogPlayTimeLedger, Warning, TEXT("PlayTimeLedger is not enabled by config file"));
        return false;
    }
    FPlayTimeLedgerCommands::Run(*Ledger, Cursor, Ar);
    return true;
}
