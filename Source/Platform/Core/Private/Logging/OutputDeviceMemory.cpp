/*
 * Keeps log lines in memory, optionally for one category, and hands them back as copies. One mutex
 * guards the list, so logging and reading may overlap. FScopedLogCapture registers such a device
 * with GLog for its own lifetime.
 */
#include "Logging/OutputDeviceMemory.h"

#include "Logging/OutputDeviceRedirector.h"

void FOutputDeviceMemory::Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category)
{
    if (!OnlyCategory.IsNone() && !(Category == OnlyCategory))
    {
        return;
    }
    // The line is built before the lock is taken, so copying the text does not hold up other
    // threads.
    FLogLine Line;
    Line.Text = Text;
    Line.Verbosity = Verbosity;
    Line.Category = Category;
    const FScopedLock Lock(Mutex);
    Lines.Add(static_cast<FLogLine&&>(Line));
}

TArray<FLogLine> FOutputDeviceMemory::GetLines() const
{
    const FScopedLock Lock(Mutex);
    return Lines;
}

TArray<FString> FOutputDeviceMemory::GetTexts() const
{
    const FScopedLock Lock(Mutex);
    TArray<FString> Texts;
    Texts.Reserve(Lines.Num());
    for (const FLogLine& Line : Lines)
    {
        Texts.Add(Line.Text);
    }
    return Texts;
}

int32 FOutputDeviceMemory::Num() const
{
    const FScopedLock Lock(Mutex);
    return Lines.Num();
}

void FOutputDeviceMemory::Clear()
{
    const FScopedLock Lock(Mutex);
    Lines.Empty();
}

FScopedLogCapture::FScopedLogCapture(const FName& OnlyCategory) : Device(OnlyCategory)
{
    GLog->AddOutputDevice(&Device);
}

FScopedLogCapture::~FScopedLogCapture()
{
    // Runs before the Device member is destroyed, so GLog is not left pointing at a dead device.
    GLog->RemoveOutputDevice(&Device);
}
