/*
 * Hands the line to the base device, then flushes, so the flush covers that line.
 */
#include "HostTerminal.h"

void FHostTerminal::Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category)
{
    FOutputDeviceTerminal::Serialize(Text, Verbosity, Category);
    if (bFlushEveryLine.load(std::memory_order_relaxed))
    {
        Flush();
    }
}
