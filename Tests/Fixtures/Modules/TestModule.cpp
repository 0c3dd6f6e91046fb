// A module library for the module manager tests. Its static state starts fresh on every load, so the
// start-up count shows whether an unload really took the library out of the process; a test may
// install a sink that hears each hook, in order.
#include "Modules/ModuleInterface.h"

using FModuleEventSink = void (*)(const char* Event);

namespace
{
int32 GStartupCount = 0;
FModuleEventSink GEventSink = nullptr;

void Report(const char* Event)
{
    if (GEventSink)
    {
        GEventSink(Event);
    }
}

class FTestModule : public IModuleInterface
{
public:
    ~FTestModule() override { Report("Destroy"); }
    void StartupModule() override
    {
        ++GStartupCount;
        Report("StartupModule");
    }
    void PostLoad() override { Report("PostLoad"); }
    void PreUnload() override { Report("PreUnload"); }
    void ShutdownModule() override { Report("ShutdownModule"); }
};
} // namespace

extern "C" DLLEXPORT IModuleInterface* InitializeModule()
{
    return new FTestModule();
}

extern "C" DLLEXPORT int32 TestModule_GetStartupCount()
{
    return GStartupCount;
}

extern "C" DLLEXPORT void TestModule_SetEventSink(FModuleEventSink Sink)
{
    GEventSink = Sink;
}
