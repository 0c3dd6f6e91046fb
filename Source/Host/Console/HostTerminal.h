// FHostTerminal: the host's log device on standard output. Someone watches a real-time run as it
// happens, maybe through a pipe or into a file, where stdio would hold lines back in its buffer until
// it fills: there every line is flushed as it is written. A scripted run keeps the buffer, so a long
// transcript costs no write per line.
//
//   FHostTerminal Terminal(stdout);
//   GLog->AddOutputDevice(&Terminal);
//   Terminal.SetFlushEveryLine(true); // entering real time
#pragma once

#include "Logging/OutputDeviceTerminal.h"

#include <atomic>

class FHostTerminal : public FOutputDeviceTerminal
{
public:
    explicit FHostTerminal(FILE* InStream) : FOutputDeviceTerminal(InStream) {}

    // Safe while other threads log; lines they are writing may still see the old setting.
    void SetFlushEveryLine(bool bInFlushEveryLine)
    {
        bFlushEveryLine.store(bInFlushEveryLine, std::memory_order_relaxed);
    }

    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override;

private:
    std::atomic<bool> bFlushEveryLine = false;
};
