/*
 * Creates the config cache at start-up, keeping one that already exists, then flushes the log and
 * deletes the cache at exit.
 */
#include "Misc/CoreLifecycle.h"

#include "Config/ConfigCacheIni.h"
#include "HAL/Memory.h"
#include "Logging/OutputDeviceRedirector.h"

void FCoreLifecycle::Init()
{
    GEngineIni = TEXT("Engine");
    if (!GConfig)
    {
        GConfig = NewWithFMemory<FConfigCacheIni>();
    }
}

void FCoreLifecycle::Exit()
{
    GLog->Flush();
    FConfigCacheIni* const Config = GConfig;
    // Cleared first, so code run by the destructor finds null and not a cache being torn down.
    GConfig = nullptr;
    DeleteWithFMemory(Config);
}
