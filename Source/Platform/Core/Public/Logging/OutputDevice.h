// Something that receives finished log lines: the terminal, a memory buffer for tests, the console
// reply of an exec command. GLog (OutputDeviceRedirector.h) fans every log call out to the devices
// added to it; a device may also be handed to code directly, as exec handlers get theirs.
//
//   class FCountingDevice : public FOutputDevice
//   {
//       void Serialize(const TCHAR*, ELogVerbosity::Type, const FName&) override { ++Lines; }
//       int32 Lines = 0;
//   };
//
// Text is one message without a line terminator, valid only for the call. A device reached through
// GLog is called with GLog's lock held, one message at a time.
#pragma once

#include "CoreTypes.h"
#include "Logging/LogVerbosity.h"
#include "Strings/Name.h"
#include "Strings/String.h"

class FOutputDevice
{
public:
    constexpr FOutputDevice() = default;
    virtual ~FOutputDevice();

    FOutputDevice(const FOutputDevice&) = delete;
    FOutputDevice& operator=(const FOutputDevice&) = delete;

    virtual void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) = 0;
    // Pushes out anything buffered; called before a fatal message aborts the process.
    virtual void Flush() {}

    // At Log verbosity with no category: a plain reply line.
    void Log(const TCHAR* Text);
    void Log(const FString& Text) { Log(*Text); }
    template <typename... ArgTypes> void Logf(const TCHAR* Format, ArgTypes... Args)
    {
        Log(*FString::Printf(Format, Args...));
    }
};
