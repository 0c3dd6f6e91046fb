// Writes log lines to a stdio stream as UTF-8, one line per message:
//
//   LogPlayTimeLimit: Warning: Bad user [7]     Warning, Error, Fatal, Verbose, VeryVerbose
//   LogPlayTimeLimit: Registered user [7]       Log and Display leave the verbosity out
//   Registered user [7]                         no category (NAME_None): the message alone
//
// Each line is one fwrite, so lines from several threads never interleave mid-line. The stream is
// flushed after Warning and worse, so those survive a crash. The stream is not owned: it must stay
// open while the device is in use.
#pragma once

#include "CoreTypes.h"
#include "Logging/OutputDevice.h"

#include <cstdio>

class FOutputDeviceTerminal : public FOutputDevice
{
public:
    explicit FOutputDeviceTerminal(FILE* InStream = stdout) : Stream(InStream) {}

    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override;
    void Flush() override;

    // The line Serialize writes, without the line feed.
    static FString FormatLine(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category);

private:
    FILE* const Stream;
};
