/*
 * Drives the library through its module hooks, counting feature publications, core tickers and
 * registered users, then inspects the symbols of the built library. The INI text has to be in
 * place before the module loads, because start-up reads the switch from it. The service is reached
 * as one shared object, so users, bindings and tier rows left by one step are still there for the
 * next unless something clears them.
 */
#include "PlayTimeLimitModuleTestSupport.h"
#include "Support/TestProcess.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace
{
class ModuleLifecycleTest : public FPlayTimeLimitModuleTest
{};

} // namespace

TEST_F(ModuleLifecycleTest, TheSwitchDecidesWhetherTheServiceRuns)
{
    const struct
    {
        const TCHAR* Ini;
        bool bExpectEnabled;
    } Cases[] = {
        {nullptr, false},
        {TEXT("[Other]\nbEnabled=True\n"), false},
        {TEXT("[PlayTimeLimit]\nbEnabled=False\n"), false},
        {TEXT("[PlayTimeLimit]\nbEnabled=True\n"), true},
    };
    for (const auto& Case : Cases)
    {
        // The core ticker is shared by the process and may hold other entries, so the checks below
        // compare against this count rather than against a fixed number.
        const int32 TickersBefore = Tickers();
        IModuleInterface* Module = LoadWithConfig(Case.Ini);
        ASSERT_NE(Module, nullptr);
        EXPECT_EQ(IsEnabled(), Case.bExpectEnabled);
        EXPECT_EQ(Publications(), Case.bExpectEnabled ? 1 : 0);
        EXPECT_EQ(Tickers(), TickersBefore + (Case.bExpectEnabled ? 1 : 0));

        // A user registered now survives the shut-down hook only when the hook does nothing.
        FPlayTimeLimitImpl& Service = FPlayTimeLimitImpl::Get();
        // The record's constructor wants an id reference object, while the delegate only receives
        // a const FUniqueNetId, so the factory builds a new id from the text.
        Service.OnRequestCreateUser.BindLambda([](const FUniqueNetId& Id) -> FPlayTimeLimitUser* {
            return new FFakeUser(FUniqueNetIdString::Create(Id.ToString()));
        });
        Service.RegisterUser(*MakeId(TEXT("Ann")));
        Module->ShutdownModule();
        EXPECT_EQ(Service.Users.Num(), Case.bExpectEnabled ? 0 : 1);
        EXPECT_EQ(IsEnabled(), Case.bExpectEnabled) << "the shut-down hook leaves the switch alone";
        EXPECT_EQ(Publications(), 0);
        EXPECT_EQ(Tickers(), TickersBefore);
        // When the switch is off, the module hook has left Ann registered. This direct call
        // empties the shared service, so she does not reach the next case's user count.
        Service.Shutdown();
        Service.OnRequestCreateUser.Unbind();
        FModuleManager::Get().UnloadModule(FName(TEXT("PlayTimeLimit")));
    }
}

TEST_F(ModuleLifecycleTest, EveryStartUpReadsTheKeyAndInitializesAgain)
{
    IModuleInterface* Module = LoadWithConfig(TEXT("[PlayTimeLimit]\nbEnabled=True\n"));
    // Taken as a baseline because the shared table may already hold rows from earlier tests. Each
    // further Initialize adds three more.
    const int32 RowsAfterFirst = FPlayTimeLimitImpl::Get().ConfigEntries.Num();
    Module->StartupModule();
    EXPECT_EQ(Publications(), 2);
    EXPECT_EQ(FPlayTimeLimitImpl::Get().ConfigEntries.Num(), RowsAfterFirst + 3);

    GConfig->RemoveKey(TEXT("PlayTimeLimit"), TEXT("bEnabled"), GEngineIni);
    Module->StartupModule();
    EXPECT_TRUE(IsEnabled()) << "an absent key keeps the value";
    EXPECT_EQ(Publications(), 3);

    // Three start-ups left three publications, matched here by three shut-down calls. Only the
    // final zero is checked, not how many publications each call removes.
    Module->ShutdownModule();
    Module->ShutdownModule();
    Module->ShutdownModule();
    EXPECT_EQ(Publications(), 0);
}

TEST_F(ModuleLifecycleTest, TheServiceIsFoundThroughTheFeatureRegistry)
{
    LoadWithConfig(TEXT("[PlayTimeLimit]\nbEnabled=True\n"));
    IOnlinePlayTimeLimit& Feature =
        IModularFeatures::Get().GetModularFeature<IOnlinePlayTimeLimit>(IOnlinePlayTimeLimit::GetModularFeatureName());
    EXPECT_EQ(&Feature, static_cast<IOnlinePlayTimeLimit*>(&FPlayTimeLimitImpl::Get()));
    FScopedLogCapture Log;
    EXPECT_EQ(Feature.GetRewardRate(*MakeId(TEXT("Nobody"))), 1.0f);
    EXPECT_EQ(Log.Lines().Num(), 1);
}

TEST_F(ModuleLifecycleTest, DestroyingTheModuleObjectCallsNeitherHook)
{
    LoadWithConfig(TEXT("[PlayTimeLimit]\nbEnabled=True\n"));
    // RTLD_NOLOAD gives a handle only if the library is already mapped, and the handle still adds
    // a reference, which the dlclose below gives back.
    void* Library = dlopen(ModuleLibraryPath("PlayTimeLimit").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(Library, nullptr);
    auto Initialize = reinterpret_cast<FInitializeModuleFunction>(dlsym(Library, "InitializeModule"));
    ASSERT_NE(Initialize, nullptr);
    IModuleInterface* Created = Initialize();
    delete Created;
    dlclose(Library);
    // The one publication comes from LoadWithConfig. The second module object, made by the entry
    // point and deleted at once, must neither add one nor withdraw it.
    EXPECT_EQ(Publications(), 1);
}

TEST(ModuleSymbolTest, OnlyTheEntryPointAndThePublicClassesAreExported)
{
    const std::string Library = ModuleLibraryPath("PlayTimeLimit");
    // The awk step blanks the address and type columns and leaves the demangled name behind some
    // spaces, which the loop strips.
    const std::string Exports =
        RunCommand("nm -D --defined-only -C " + Library + " | awk '{ $1 = \"\"; $2 = \"\"; print }'");
    ASSERT_FALSE(Exports.empty()) << "nm found nothing in " << Library;
    size_t Start = 0;
    while (Start < Exports.size())
    {
        const size_t End = Exports.find('\n', Start);
        std::string Line = Exports.substr(Start, End - Start);
        // The last line may have no newline. Its substr count is then huge and is clipped to the
        // end of the text, and Start must jump to the size, because npos + 1 wraps to 0 and the
        // loop would begin again.
        Start = End == std::string::npos ? Exports.size() : End + 1;
        Line.erase(0, Line.find_first_not_of(' '));
        if (Line.empty())
        {
            continue;
        }
        // The entry point has to match exactly, while the class names may occur anywhere in the
        // line, which also admits entries such as "vtable for FPlayTimeLimitImpl".
        const bool bAllowed = Line == "InitializeModule" || Line.find("FPlayTimeLimitImpl") != std::string::npos ||
                              Line.find("FPlayTimeLimitUser") != std::string::npos ||
                              Line.find("IOnlinePlayTimeLimit") != std::string::npos;
        EXPECT_TRUE(bAllowed) << "unexpected export: " << Line;
        EXPECT_EQ(Line.find("operator new"), std::string::npos) << Line;
        EXPECT_EQ(Line.find("operator delete"), std::string::npos) << Line;
    }
    const std::string Unique = RunCommand("readelf --dyn-syms -W " + Library + " | grep -c UNIQUE");
    EXPECT_EQ(std::stoi(Unique), 0) << "STB_GNU_UNIQUE symbols keep the library from unloading";
    // In nm output a lower-case t marks a local code symbol, and _Znwm is the mangled operator
    // new(unsigned long). The $ keeps out longer names such as the aligned or nothrow forms.
    const std::string LocalNew = RunCommand("nm " + Library + " | grep -c ' t _Znwm$'");
    EXPECT_EQ(std::stoi(LocalNew), 1) << "the library defines its own operator new, bound locally";
}
