// FShutdownSignal: SIGINT (Ctrl-C) and SIGTERM turned into a request to shut down. The handler only
// records the signal in a sig_atomic_t; the frame loop and the console look at it between frames and
// between lines and then shut down the normal way, so the modules' shut-down hooks still run.
//
//   FShutdownSignal::Install();
//   while (!FShutdownSignal::IsRaised()) { ...frame... }
//   const int32 Status = FShutdownSignal::GetExitStatus(); // 130 after SIGINT, 143 after SIGTERM
//   FShutdownSignal::Restore();
//
// The handlers are installed without SA_RESTART, so a sleep or a wait for input ends early when a
// signal comes. A second signal after the first is caught too, and shut-down still runs once.
#pragma once

#include "CoreTypes.h"

struct FShutdownSignal
{
    static void Install();
    // Puts back the handlers that were in place before Install.
    static void Restore();

    static bool IsRaised();
    // The signal that arrived first; 0 when none did.
    static int32 GetSignalNumber();
    // 128 plus the signal number, the shell's convention; 0 when none arrived.
    static int32 GetExitStatus();

    // Records Signal as if it had arrived, or forgets the recorded one with 0 (for tests).
    static void SetForTesting(int32 Signal);
};
