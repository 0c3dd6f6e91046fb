/*
 * Sends console answers to the device of the innermost open scope, kept in one file-wide pointer,
 * or to the log when no scope is open.
 */
#include "Console/LedgerConsoleAnswer.h"

#include "Logging/OutputDeviceRedirector.h"
#include "PlayTimeLedgerLog.h"

namespace
{
// The device of the command running now; null outside commands.
FOutputDevice* Current = nullptr;
} // namespace

FLedgerConsoleAnswer::FScope::FScope(FOutputDevice& Device) : Previous(Current)
{
    Current = &Device;
}

FLedgerConsoleAnswer::FScope::~FScope()
{
    // Each scope restores the device it found, so scopes must close in the reverse order of
    // opening.
    Current = Previous;
}

void FLedgerConsoleAnswer::Write(ELogVerbosity::Type Verbosity, const FString& Text)
{
    FOutputDevice& Device = Current ? *Current : *static_cast<FOutputDevice*>(GLog);
    Device.Serialize(*Text, Verbosity, LogPlayTimeLedger.GetCategoryName());
}
