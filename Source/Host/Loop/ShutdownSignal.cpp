/*
 * Records the first SIGINT or SIGTERM in a flag for the run loops to poll, and puts the earlier
 * handlers back on request.
 */
#include "ShutdownSignal.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t RaisedSignal = 0;

struct sigaction PreviousInterruptAction;
struct sigaction PreviousTerminateAction;
bool bInstalled = false;

extern "C" void HandleShutdownSignal(int Signal)
{
    // The first signal decides the exit status: SIGINT followed by SIGTERM still gives 130.
    if (RaisedSignal == 0)
    {
        RaisedSignal = Signal;
    }
}
} // namespace

void FShutdownSignal::Install()
{
    // A second pass would save our own handler as the previous one, and Restore would lose the
    // original.
    if (bInstalled)
    {
        return;
    }
    struct sigaction Action = {};
    Action.sa_handler = &HandleShutdownSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = 0;
    sigaction(SIGINT, &Action, &PreviousInterruptAction);
    sigaction(SIGTERM, &Action, &PreviousTerminateAction);
    bInstalled = true;
}

void FShutdownSignal::Restore()
{
    if (!bInstalled)
    {
        return;
    }
    sigaction(SIGINT, &PreviousInterruptAction, nullptr);
    sigaction(SIGTERM, &PreviousTerminateAction, nullptr);
    // RaisedSignal is kept, so IsRaised and GetExitStatus still answer after this.
    bInstalled = false;
}

bool FShutdownSignal::IsRaised()
{
    return RaisedSignal != 0;
}

int32 FShutdownSignal::GetSignalNumber()
{
    return static_cast<int32>(RaisedSignal);
}

int32 FShutdownSignal::GetExitStatus()
{
    const int32 Signal = GetSignalNumber();
    return Signal != 0 ? 128 + Signal : 0;
}

void FShutdownSignal::SetForTesting(int32 Signal)
{
    RaisedSignal = Signal;
}
