// Fuzzes a host script file: per input the whole host runs once, as ptl-host --script would (start-up,
// the modules loaded by name, the demo game's users, the script's lines on the virtual clock,
// shut-down). A core-ticker callback raises the shutdown signal after a budget of frames, so a script
// that waits for years ends the way a Ctrl-C would end it.
//
// Properties beyond "no crash": the host starts and ends with success or the budget's SIGTERM status,
// and shuts down completely: no module loaded, no exec or ticker left behind, the configuration gone.
#include "Config/ConfigCacheIni.h"
#include "Exec/SelfRegisteringExec.h"
#include "FuzzCheck.h"
#include "HostApplication.h"
#include "HostExitStatus.h"
#include "HostOptions.h"
#include "HostPaths.h"
#include "Modules/ModuleManager.h"
#include "ShutdownSignal.h"
#include "Ticker/Ticker.h"

#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// 200 game seconds at one frame a second: a check pass every frame and a warning, in few frames.
constexpr int32 FrameBudget = 200;
constexpr int32 FramesPerSecond = 1;

// Ann crosses 180 minutes a minute into every run, so a warning reaches the demo game's panel.
constexpr const char* EngineIni = "[PlayTimeLimit]\nbEnabled=True\n\n[DemoGame]\n+User=Ann,limited,179\n"
                                  "+User=Bob,unlimited,0\n";

int ScriptFile = -1;
FString ScriptPath;
FString IniPath;
int32 Frames = 0;

FString MemoryFile(const char* Name, int& OutDescriptor)
{
    OutDescriptor = memfd_create(Name, 0);
    FUZZ_EXPECT(OutDescriptor >= 0, "memfd_create failed");
    return FString::Printf(TEXT("/proc/self/fd/%d"), OutDescriptor);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*Argc*/, char*** /*Argv*/)
{
    // libFuzzer keeps counting coverage in every instrumented library it saw, so none may unmap: the
    // host's unload of DemoGame must leave it in place (the other two are linked, so they stay anyway).
    const FString Modules = FHostPaths::GetExecutableDirectory();
    FUZZ_EXPECT(dlopen(FHostPaths::Join(Modules, FString(TEXT("libDemoGame.so"))).ToUtf8().Get(),
                       RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE),
                "libDemoGame.so did not load");
    int IniFile = -1;
    IniPath = MemoryFile("HostScriptFuzzIni", IniFile);
    const size_t IniBytes = std::strlen(EngineIni);
    FUZZ_EXPECT(pwrite(IniFile, EngineIni, IniBytes, 0) == static_cast<ssize_t>(IniBytes), "pwrite failed");
    ScriptPath = MemoryFile("HostScriptFuzzScript", ScriptFile);
    FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateLambda([](float) {
        if (++Frames == FrameBudget)
        {
            FShutdownSignal::SetForTesting(SIGTERM);
        }
        return true;
    }));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FUZZ_EXPECT(ftruncate(ScriptFile, 0) == 0, "ftruncate failed");
    FUZZ_EXPECT(pwrite(ScriptFile, Data, Size, 0) == static_cast<ssize_t>(Size), "pwrite failed");

    FHostOptions Options;
    Options.IniPath = IniPath;
    Options.ScriptPath = ScriptPath;
    Options.FramesPerSecond = FramesPerSecond;
    Frames = 0;
    int32 Status = 0;
    {
        FHostApplication Application(Options);
        Status = Application.RunUntilShutdown();
    }
    const bool bBudgetSpent = Frames >= FrameBudget;
    FShutdownSignal::SetForTesting(0);

    FUZZ_EXPECT(Status == (bBudgetSpent ? 128 + SIGTERM : int32(EHostExitStatus::Success)),
                "the host ended with another status than success or the budget's signal");
    FUZZ_EXPECT(FModuleManager::Get().GetNumLoadedModules() == 0, "a module is still loaded after shut-down");
    FUZZ_EXPECT(FSelfRegisteringExec::GetNumRegistered() == 0, "an exec outlived the host");
    FUZZ_EXPECT(FTSTicker::GetCoreTicker().GetNumTickers() == 1, "a ticker registration outlived the host");
    FUZZ_EXPECT(GConfig == nullptr, "the configuration outlived the host");
    return 0;
}
