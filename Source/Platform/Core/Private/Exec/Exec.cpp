/*
 * Offers a command to the runtime, dev and tools handlers in turn and stops at the first that
 * returns true; these defaults decline everything.
 */
#include "Exec/Exec.h"

FExec::~FExec() = default;

bool FExec::Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar)
{
    return Exec_Runtime(InWorld, Cmd, Ar) || Exec_Dev(InWorld, Cmd, Ar) || Exec_Tools(InWorld, Cmd, Ar);
}

bool FExec::Exec_Runtime(UWorld*, const TCHAR*, FOutputDevice&)
{
    return false;
}

bool FExec::Exec_Dev(UWorld*, const TCHAR*, FOutputDevice&)
{
    return false;
}

bool FExec::Exec_Tools(UWorld*, const TCHAR*, FOutputDevice&)
{
    return false;
}
