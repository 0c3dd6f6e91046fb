/*
 * Forwards plain text to Serialize at Log verbosity with no category, turning null into an empty
 * string.
 */
#include "Logging/OutputDevice.h"

FOutputDevice::~FOutputDevice() = default;

void FOutputDevice::Log(const TCHAR* Text)
{
    Serialize(Text ? Text : TEXT(""), ELogVerbosity::Log, NAME_None);
}
