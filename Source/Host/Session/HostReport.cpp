/*
 * Writes host messages as UTF-8 to the standard streams and flushes after each one, so no text
 * waits in a buffer if the process ends abruptly.
 */
#include "HostReport.h"

#include <cstdio>

void FHostReport::Error(const FString& Message)
{
    std::fflush(stdout);
    const FUtf8String Text = (FString(TEXT("ptl-host: ")) + Message + TEXT("\n")).ToUtf8();
    std::fwrite(Text.Get(), 1, static_cast<SIZE_T>(Text.Len()), stderr);
    std::fflush(stderr);
}

void FHostReport::Print(const FString& Text)
{
    const FUtf8String Bytes = Text.ToUtf8();
    std::fwrite(Bytes.Get(), 1, static_cast<SIZE_T>(Bytes.Len()), stdout);
    std::fflush(stdout);
}
