/*
 * Hands log messages to GLog under their category's name; a fatal one then ends the process.
 */
#include "Logging/LogMacros.h"

#include "Logging/OutputDeviceRedirector.h"

#include <cstdio>
#include <cstdlib>

void FLogDispatch::WriteMessage(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const TCHAR* Message)
{
    GLog->Serialize(Message, Verbosity, Category.GetCategoryName());
}

void FLogDispatch::WriteFatalMessage(const FLogCategoryBase& Category, const TCHAR* Message)
{
    const bool bAnyDevice = GLog->HasOutputDevices();
    GLog->Serialize(Message, ELogVerbosity::Fatal, Category.GetCategoryName());
    GLog->Flush();
    // Without a device the message would reach nobody, so it goes to stderr.
    if (!bAnyDevice)
    {
        const FString Line =
            FString::Printf(TEXT("%s: Fatal: %s\n"), Category.GetCategoryName().GetPlainText(), Message);
        std::fputs(Line.ToUtf8().Get(), stderr);
    }
    // abort need not flush C streams, so buffered output could be lost without this.
    std::fflush(nullptr);
    std::abort();
}
