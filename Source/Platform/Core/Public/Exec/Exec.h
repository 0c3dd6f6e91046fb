// FExec: something that can handle a console command line. The host hands a line to Exec, which
// offers it to the three handlers in turn; a handler answers true when the line was its own.
//
//   class FMyCommands : public FSelfRegisteringExec
//   {
//   protected:
//       bool Exec_Runtime(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar) override;
//   };
//
// Cmd is null-terminated UTF-16 text that the caller keeps alive for the call; handlers parse it with
// FParse and must not keep the pointer. Console lines arrive on the game thread only.
#pragma once

#include "CoreTypes.h"

class UWorld; // declared only: the core knows no world, it passes the caller's pointer through
class FOutputDevice;

class FExec
{
public:
    virtual ~FExec();

    // Offers the line to Exec_Runtime, then Exec_Dev, then Exec_Tools, and answers true at the first
    // that does; the later ones are not called. A handler that destroys its own object must therefore
    // answer true, or the next handler runs on a dead object.
    virtual bool Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar);

protected:
    // Commands that every build runs. Answers false unless overridden.
    virtual bool Exec_Runtime(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar);
    // Commands for development builds. Answers false unless overridden.
    virtual bool Exec_Dev(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar);
    // Commands for tools. Answers false unless overridden.
    virtual bool Exec_Tools(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar);
};
