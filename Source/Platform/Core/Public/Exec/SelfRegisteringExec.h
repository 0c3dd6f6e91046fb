// FSelfRegisteringExec: an exec that hears console lines for as long as it lives. Its constructor
// adds it to the process-wide list of execs and its destructor withdraws it; StaticExec offers a
// line to every listed exec, in the order they were constructed, until one handles it.
//
//   if (!FSelfRegisteringExec::StaticExec(nullptr, *Line, *GLog)) { /* unknown command */ }
//
// Game thread only: construction, destruction and StaticExec take no lock. Inside a dispatch an exec
// may destroy itself or any other exec, construct new ones and dispatch again (nesting is fine): a
// withdrawn exec is never called again, and one constructed during a dispatch first hears the next line.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Exec/Exec.h"
#include "Strings/String.h"

class IConsoleSubCommands;

class FSelfRegisteringExec : public FExec
{
public:
    FSelfRegisteringExec();
    ~FSelfRegisteringExec() override;

    // Registration belongs to one object; a copy would be a second, unasked-for listener.
    FSelfRegisteringExec(const FSelfRegisteringExec&) = delete;
    FSelfRegisteringExec& operator=(const FSelfRegisteringExec&) = delete;

    // Offers Cmd to each registered exec's Exec until one answers true; answers whether one did.
    // Cmd must not be null.
    static bool StaticExec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar);

    // Execs registered now, for diagnostics and tests.
    static int32 GetNumRegistered();

    // The sub-command table of every registered exec that has one, in registration order, for help and
    // tools. A pointer stays valid while its exec lives.
    static TArray<const IConsoleSubCommands*> GetAllSubCommands();

    // Line as it may be echoed or recorded: when it names a sub-command whose arguments are secret, the
    // command and sub-command words followed by "***"; else Line unchanged.
    static FString MaskSecretArguments(const FString& Line);

    // The table this exec dispatches from, if it has one (ConsoleSubCommandTable.h).
    virtual const IConsoleSubCommands* GetSubCommands() const { return nullptr; }
};
