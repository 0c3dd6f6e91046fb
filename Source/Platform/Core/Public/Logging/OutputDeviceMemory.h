// Output devices that keep what they receive, so tests can assert on log output.
//
//   FScopedLogCapture Capture;                       // everything GLog gets while it lives
//   CORE_LOG(LogFoo, Warning, TEXT("Bad user [%s]"), TEXT("7"));
//   EXPECT_EQ(Capture.Texts().Num(), 1);             // Texts()[0] == TEXT("Bad user [7]")
//
// Both are thread-safe: lines may arrive from any thread while another reads a copy of them.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "HAL/Mutex.h"
#include "Logging/OutputDevice.h"

struct FLogLine
{
    FString Text;
    ELogVerbosity::Type Verbosity = ELogVerbosity::Log;
    FName Category;
};

class FOutputDeviceMemory : public FOutputDevice
{
public:
    // With a category, keeps only that category's lines; NAME_None keeps all.
    explicit FOutputDeviceMemory(const FName& InOnlyCategory = NAME_None) : OnlyCategory(InOnlyCategory) {}

    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override;

    // Copies, so they stay valid while more lines arrive.
    TArray<FLogLine> GetLines() const;
    TArray<FString> GetTexts() const;
    int32 Num() const;
    void Clear();

private:
    const FName OnlyCategory;
    mutable FMutex Mutex;
    TArray<FLogLine> Lines GUARDED_BY(Mutex);
};

// Adds a memory device to GLog for its lifetime. Create and destroy it on the same thread; captures
// may nest, each sees every line logged while it lives.
class FScopedLogCapture
{
public:
    explicit FScopedLogCapture(const FName& OnlyCategory = NAME_None);
    ~FScopedLogCapture();

    FScopedLogCapture(const FScopedLogCapture&) = delete;
    FScopedLogCapture& operator=(const FScopedLogCapture&) = delete;

    TArray<FLogLine> Lines() const { return Device.GetLines(); }
    TArray<FString> Texts() const { return Device.GetTexts(); }
    void Clear() { Device.Clear(); }

private:
    FOutputDeviceMemory Device;
};
