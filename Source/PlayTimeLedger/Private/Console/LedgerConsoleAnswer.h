// Where the ledger's console answers go: the output device the exec was given, for as long as a
// command runs (GLog, as a host passes it, prints them as log lines of LogPlayTimeLedger).
//
//   const FLedgerConsoleAnswer::FScope Answering(Ar);
//   LEDGER_ANSWER(Display, TEXT("No users"));
//
// Game thread only; scopes nest. Outside any scope answers go to the log.
#pragma once

#include "Logging/LogVerbosity.h"
#include "Logging/OutputDevice.h"
#include "Strings/String.h"

class FLedgerConsoleAnswer
{
public:
    class FScope
    {
    public:
        explicit FScope(FOutputDevice& Device);
        ~FScope();
        FScope(const FScope&) = delete;
        FScope& operator=(const FScope&) = delete;

    private:
        FOutputDevice* Previous;
    };

    static void Write(ELogVerbosity::Type Verbosity, const FString& Text);
};

#define LEDGER_ANSWER(VerbosityName, FormatText, ...)                                                                  \
    FLedgerConsoleAnswer::Write(ELogVerbosity::VerbosityName, FString::Printf(FormatText __VA_OPT__(, ) __VA_ARGS__))
