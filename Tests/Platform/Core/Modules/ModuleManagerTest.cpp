/*
 * Checks how FModuleManager loads, unloads and refuses modules, both those linked into the process
 * and those in shared libraries. Linked modules append their hooks to GEvents, so a test can
 * compare the exact order; the module in the test library reports through a callback that the test
 * hands it once it is loaded. The fixture clears both event lists, points GManager at its own
 * manager and registers the entry points before a test, then unloads everything after it. Library
 * tests also ask the dynamic loader whether the file is mapped, because a null module alone would
 * not show a leaked handle.
 */
#include "Modules/ModuleManager.h"

#include "Logging/OutputDeviceMemory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The std::string copies the bytes before the temporary made by ToUtf8 is destroyed at the end of
// the statement.
std::string Utf8(const FString& Text)
{
    return Text.ToUtf8().Get();
}

// Hooks of every module these tests make, in the order they ran: "Name:Hook".
std::vector<std::string> GEvents;
// The manager of the running test, reached by modules that call back from StartupModule. It is
// null outside SetUp and TearDown, so such modules can only be loaded in between.
FModuleManager* GManager = nullptr;

class FRecordingModule : public IModuleInterface
{
public:
    explicit FRecordingModule(const char* InName, const char* InLoadsOnStartup = nullptr)
        : Name(InName), LoadsOnStartup(InLoadsOnStartup)
    {
        Record("Create");
    }
    // Recorded by the destructor itself, so the event proves that the object was deleted and not
    // merely forgotten.
    ~FRecordingModule() override { Record("Destroy"); }
    void StartupModule() override
    {
        Record("StartupModule");
        // This load is nested inside the manager's load of this module. The other module therefore
        // runs all its load hooks before this one gets its PostLoad.
        if (LoadsOnStartup)
        {
            GManager->LoadModule(FName(FString::FromUtf8(LoadsOnStartup)));
        }
    }
    void PostLoad() override { Record("PostLoad"); }
    void PreUnload() override { Record("PreUnload"); }
    void ShutdownModule() override { Record("ShutdownModule"); }

private:
    // Name and hook are joined by a colon: "Alpha" and "PostLoad" are stored as "Alpha:PostLoad".
    void Record(const char* Hook) { GEvents.push_back(std::string(Name) + ":" + Hook); }

    // Only the pointer is kept, so the text must outlive the module. The string literals passed by
    // the Create functions do.
    const char* Name;
    // Module to load from StartupModule, or null for none.
    const char* LoadsOnStartup;
};

IModuleInterface* CreateAlpha()
{
    return new FRecordingModule("Alpha");
}
IModuleInterface* CreateBeta()
{
    return new FRecordingModule("Beta");
}
IModuleInterface* CreateGamma()
{
    return new FRecordingModule("Gamma");
}
// The second argument makes its startup load "Alpha" through GManager, so that name must be
// registered there as well.
IModuleInterface* CreateDependent()
{
    return new FRecordingModule("Dependent", "Alpha");
}
// An entry point that runs but gives no module, for the failure path.
IModuleInterface* CreateNothing()
{
    return nullptr;
}

const char* const TestModuleName = "ModuleManagerTestModule";

// Asks the process-wide manager, not the fixture's, so a test that changes its own manager's
// directory does not change this path. For "Sample" the result is the directory followed by
// "/libSample.so".
std::string LibraryPath(const char* ModuleName)
{
    return Utf8(FModuleManager::Get().GetModuleDirectory()) + "/lib" + ModuleName + ".so";
}

// Whether the process has the library mapped, asked without loading it.
bool IsLibraryMapped(const std::string& Path)
{
    // With RTLD_NOLOAD, dlopen answers null for a library that is not mapped and otherwise returns
    // a handle that counts as one more reference.
    void* Handle = dlopen(Path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (Handle)
    {
        // Gives back the reference just taken. Without this the check itself would keep the
        // library mapped after the manager closed it.
        dlclose(Handle);
    }
    return Handle != nullptr;
}

// Calls an exported function of a mapped library without keeping it mapped.
template <typename FunctionType, typename... ArgTypes>
auto CallExport(const char* ModuleName, const char* Symbol, ArgTypes... Args)
{
    void* Handle = dlopen(LibraryPath(ModuleName).c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(Handle, nullptr) << ModuleName << " is not mapped";
    auto* Function = reinterpret_cast<FunctionType*>(Handle ? dlsym(Handle, Symbol) : nullptr);
    EXPECT_NE(Function, nullptr) << Symbol;
    // Closing in a destructor releases the handle after the call has produced its result, and lets
    // the same return statement serve functions that return void, such as the one that sets the
    // event sink.
    struct FCloser
    {
        void* Handle;
        ~FCloser()
        {
            if (Handle)
            {
                dlclose(Handle);
            }
        }
    } Closer{Handle};
    return Function(Args...);
}

// Hooks reported from inside the test library. They carry no module name, unlike the entries of
// GEvents.
std::vector<std::string> GLibraryEvents;
// A plain function, because the library takes a plain function pointer. The text is copied into a
// std::string, so the entry stays readable even if Event pointed into a library that is unmapped
// afterwards.
void RecordLibraryEvent(const char* Event)
{
    GLibraryEvents.push_back(Event);
}

class ModuleManagerTest : public ::testing::Test
{
protected:
    // The event lists and GManager are globals that outlive a test, so they are set up afresh
    // here. Registering alone creates no module: the tests expect "Create" as the first event of a
    // load.
    void SetUp() override
    {
        GEvents.clear();
        GLibraryEvents.clear();
        GManager = &Manager;
        Manager.RegisterStaticModule(FName(TEXT("Alpha")), &CreateAlpha);
        Manager.RegisterStaticModule(FName(TEXT("Beta")), &CreateBeta);
        Manager.RegisterStaticModule(FName(TEXT("Gamma")), &CreateGamma);
        Manager.RegisterStaticModule(FName(TEXT("Dependent")), &CreateDependent);
        Manager.RegisterStaticModule(FName(TEXT("Nothing")), &CreateNothing);
    }

    // Modules go first, while GManager still points at their manager, so a shutdown hook could
    // still reach it.
    void TearDown() override
    {
        Manager.UnloadAllModules();
        GManager = nullptr;
    }

    IModuleInterface* Load(const TCHAR* Name) { return Manager.LoadModule(FName(Name)); }
    // For names held as UTF-8, such as the library names and the table of refused names.
    IModuleInterface* Load(const char* Name) { return Manager.LoadModule(FName(FString::FromUtf8(Name))); }

    // Texts of the captured lines in order. A line of another verbosity fails the test but is
    // still returned; EXPECT is used because ASSERT needs a function returning void.
    static std::vector<std::string> Warnings(const FScopedLogCapture& Capture)
    {
        std::vector<std::string> Texts;
        for (const FLogLine& Line : Capture.Lines())
        {
            EXPECT_EQ(Line.Verbosity, ELogVerbosity::Warning) << Utf8(Line.Text);
            Texts.push_back(Utf8(Line.Text));
        }
        return Texts;
    }

    // Each test gets a new fixture object and with it an empty manager, so registrations do not
    // leak from one test to the next.
    FModuleManager Manager;
};

using ::testing::ElementsAre;
using ::testing::HasSubstr;
} // namespace

TEST_F(ModuleManagerTest, TheManagerIsOneObject)
{
    EXPECT_EQ(&FModuleManager::Get(), &FModuleManager::Get());
}

TEST_F(ModuleManagerTest, TheModuleDirectoryDefaultsToTheExecutables)
{
    // On Linux this link names the running executable by its full path, whatever the working
    // directory is.
    const std::filesystem::path Executable = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(Utf8(Manager.GetModuleDirectory()), Executable.parent_path().string());
    Manager.SetModuleDirectory(TEXT("/somewhere/else"));
    EXPECT_EQ(Utf8(Manager.GetModuleDirectory()), "/somewhere/else");
}

TEST_F(ModuleManagerTest, LoadingRunsTheHooksInOrderAndOnlyOnce)
{
    IModuleInterface* Module = Load(TEXT("Alpha"));
    ASSERT_NE(Module, nullptr);
    EXPECT_THAT(GEvents, ElementsAre("Alpha:Create", "Alpha:StartupModule", "Alpha:PostLoad"));
    EXPECT_TRUE(Manager.IsModuleLoaded(FName(TEXT("Alpha"))));
    EXPECT_EQ(Manager.GetModule(FName(TEXT("Alpha"))), Module);

    // Cleared so that the emptiness check below covers only the repeated loads, which must return
    // the same module without running a hook.
    GEvents.clear();
    EXPECT_EQ(Load(TEXT("Alpha")), Module);
    EXPECT_EQ(Load(TEXT("ALPHA")), Module) << "module names ignore letter case";
    EXPECT_TRUE(GEvents.empty());
    EXPECT_EQ(Manager.GetNumLoadedModules(), 1);
}

TEST_F(ModuleManagerTest, UnloadingRunsTheShutdownHooksThenDestroys)
{
    ASSERT_NE(Load(TEXT("Alpha")), nullptr);
    GEvents.clear();
    EXPECT_TRUE(Manager.UnloadModule(FName(TEXT("Alpha"))));
    // Destruction comes last, since both shutdown hooks need a living object.
    EXPECT_THAT(GEvents, ElementsAre("Alpha:PreUnload", "Alpha:ShutdownModule", "Alpha:Destroy"));
    EXPECT_FALSE(Manager.IsModuleLoaded(FName(TEXT("Alpha"))));
    EXPECT_EQ(Manager.GetModule(FName(TEXT("Alpha"))), nullptr);
    EXPECT_FALSE(Manager.UnloadModule(FName(TEXT("Alpha")))) << "no longer loaded";
    EXPECT_FALSE(Manager.UnloadModule(FName(TEXT("NeverLoaded"))));
    EXPECT_FALSE(Manager.UnloadModule(NAME_None));
}

TEST_F(ModuleManagerTest, UnloadAllGoesInReverseLoadOrder)
{
    // Beta, Alpha, Gamma is neither the alphabetical nor the registration order, so the expected
    // Gamma, Alpha, Beta can only come from reversing the load order.
    ASSERT_NE(Load(TEXT("Beta")), nullptr);
    ASSERT_NE(Load(TEXT("Alpha")), nullptr);
    ASSERT_NE(Load(TEXT("Gamma")), nullptr);
    GEvents.clear();
    Manager.UnloadAllModules();
    EXPECT_THAT(GEvents, ElementsAre("Gamma:PreUnload", "Gamma:ShutdownModule", "Gamma:Destroy", "Alpha:PreUnload",
                                     "Alpha:ShutdownModule", "Alpha:Destroy", "Beta:PreUnload", "Beta:ShutdownModule",
                                     "Beta:Destroy"));
    EXPECT_EQ(Manager.GetNumLoadedModules(), 0);
    Manager.UnloadAllModules(); // nothing left: harmless
}

TEST_F(ModuleManagerTest, AModuleLoadedDuringAStartupIsUnloadedAfterIt)
{
    ASSERT_NE(Load(TEXT("Dependent")), nullptr);
    // Dependent is requested first, but Alpha finishes loading first. Unloading then puts
    // Dependent before Alpha, so a module can still use what it loaded at startup while it shuts
    // down.
    EXPECT_THAT(GEvents, ElementsAre("Dependent:Create", "Dependent:StartupModule", "Alpha:Create",
                                     "Alpha:StartupModule", "Alpha:PostLoad", "Dependent:PostLoad"));
    ASSERT_NE(Load(TEXT("Beta")), nullptr);
    GEvents.clear();
    Manager.UnloadAllModules();
    EXPECT_THAT(GEvents, ElementsAre("Beta:PreUnload", "Beta:ShutdownModule", "Beta:Destroy", "Dependent:PreUnload",
                                     "Dependent:ShutdownModule", "Dependent:Destroy", "Alpha:PreUnload",
                                     "Alpha:ShutdownModule", "Alpha:Destroy"));
}

TEST_F(ModuleManagerTest, AModuleCannotBeUnloadedDuringItsOwnStartup)
{
    // Static because a local class cannot use the function's automatic variables. It starts as
    // true so that the check fails if StartupModule never runs.
    static bool bUnloaded = true;
    struct FSelfUnloading : IModuleInterface
    {
        // Runs while LoadModule is still working on this module. The request must be refused with
        // a warning, and the load must then go on to succeed.
        void StartupModule() override { bUnloaded = GManager->UnloadModule(FName(TEXT("SelfUnloading"))); }
    };
    // The return type is spelled out because the lambda would otherwise return FSelfUnloading* and
    // not match the entry point's type.
    Manager.RegisterStaticModule(FName(TEXT("SelfUnloading")),
                                 []() -> IModuleInterface* { return new FSelfUnloading(); });
    FScopedLogCapture Capture(FName(TEXT("LogModuleManager")));
    ASSERT_NE(Load(TEXT("SelfUnloading")), nullptr);
    EXPECT_FALSE(bUnloaded);
    EXPECT_THAT(Warnings(Capture), ElementsAre(HasSubstr("[SelfUnloading] is still loading")));
    EXPECT_TRUE(Manager.IsModuleLoaded(FName(TEXT("SelfUnloading"))));
}

TEST_F(ModuleManagerTest, AnEntryPointAnsweringNullLoadsNothing)
{
    FScopedLogCapture Capture(FName(TEXT("LogModuleManager")));
    EXPECT_EQ(Load(TEXT("Nothing")), nullptr);
    EXPECT_THAT(Warnings(Capture), ElementsAre("LoadModule: InitializeModule of module [Nothing] answered null"));
    EXPECT_FALSE(Manager.IsModuleLoaded(FName(TEXT("Nothing"))));
    EXPECT_EQ(Manager.GetNumLoadedModules(), 0);
}

TEST_F(ModuleManagerTest, BadNamesAreRefusedBeforeAnyPathIsMade)
{
    // Every refused name has a loadable library exactly where its path would point, so a name that
    // slipped through would load.
    const std::filesystem::path Directory =
        std::filesystem::temp_directory_path() / ("ModuleManagerTest." + std::to_string(getpid()));
    // Clears what an interrupted run may have left, since copy_file fails when its target exists.
    // The process id in the name keeps simultaneous runs apart.
    std::filesystem::remove_all(Directory);
    // A name with a slash points into a subdirectory: "Sub/Mod" becomes "libSub/Mod.so" and
    // "../Escape" becomes "lib../Escape.so". Both directories must exist for the planted files to
    // be reachable.
    std::filesystem::create_directories(Directory / "libSub");
    std::filesystem::create_directories(Directory / "lib..");
    const std::string Source = LibraryPath(TestModuleName);
    // One character over the limit, next to a name exactly at the limit, which must load.
    const std::string Long(FModuleManager::MaxModuleNameLength + 1, 'L');
    const std::string Longest(FModuleManager::MaxModuleNameLength, 'L');
    const struct
    {
        std::string Name;
        std::string PlantedFile;
    } Cases[] = {
        {"", "lib.so"},
        {"Bad-Name", "libBad-Name.so"},
        {"Dot.Name", "libDot.Name.so"},
        {"Sub/Mod", "libSub/Mod.so"},
        {"../Escape", "lib../Escape.so"},
        {"Space Name", "libSpace Name.so"},
        {"Tab\tName", "libTab\tName.so"},
        {"Caf\xC3\xA9", "libCaf\xC3\xA9.so"},
        {Long, "lib" + Long + ".so"},
    };
    for (const auto& Case : Cases)
    {
        std::filesystem::copy_file(Source, Directory / Case.PlantedFile);
    }
    // Kept out of the table because this name is valid and is loaded at the end.
    std::filesystem::copy_file(Source, Directory / ("lib" + Longest + ".so"));
    Manager.SetModuleDirectory(FString::FromUtf8(Directory.c_str()));

    for (const auto& Case : Cases)
    {
        // A new capture for each case, so that exactly one warning can be demanded for each name.
        FScopedLogCapture Capture(FName(TEXT("LogModuleManager")));
        EXPECT_EQ(Load(Case.Name.c_str()), nullptr) << Case.Name;
        const std::vector<std::string> Texts = Warnings(Capture);
        // Fatal, because the next check reads the first element.
        ASSERT_EQ(Texts.size(), 1u) << Case.Name;
        EXPECT_THAT(Texts[0], HasSubstr("LoadModule: refusing module name [")) << Case.Name;
        EXPECT_FALSE(IsLibraryMapped((Directory / Case.PlantedFile).string())) << Case.Name;
    }
    EXPECT_EQ(Manager.LoadModule(NAME_None), nullptr);
    EXPECT_EQ(Manager.GetNumLoadedModules(), 0);

    // The longest valid name does become a path, in the directory that was set.
    IModuleInterface* Module = Load(Longest.c_str());
    EXPECT_NE(Module, nullptr);
    EXPECT_TRUE(IsLibraryMapped((Directory / ("lib" + Longest + ".so")).string()));
    Manager.UnloadAllModules();
    EXPECT_FALSE(IsLibraryMapped((Directory / ("lib" + Longest + ".so")).string()));
    std::filesystem::remove_all(Directory);
}

TEST_F(ModuleManagerTest, AMissingLibraryIsReportedWithTheLoadersReason)
{
    FScopedLogCapture Capture(FName(TEXT("LogModuleManager")));
    EXPECT_EQ(Load(TEXT("NoSuchModuleAnywhere")), nullptr);
    const std::vector<std::string> Texts = Warnings(Capture);
    ASSERT_EQ(Texts.size(), 1u);
    // The name is well formed, so it passes the name check and fails only in the dynamic loader,
    // whose own reason must end up in the warning.
    EXPECT_THAT(Texts[0], HasSubstr("LoadModule: cannot load module [NoSuchModuleAnywhere]: "));
    EXPECT_THAT(Texts[0], HasSubstr("libNoSuchModuleAnywhere.so"));
    EXPECT_THAT(Texts[0], HasSubstr("No such file or directory"));
    EXPECT_FALSE(Manager.IsModuleLoaded(FName(TEXT("NoSuchModuleAnywhere"))));
}

TEST_F(ModuleManagerTest, ALibraryWithoutItsOwnEntryPointIsClosedAgain)
{
    const char* const Name = "ModuleManagerTestNoEntry";
    // The last check of this test means something only if the library was not mapped beforehand.
    ASSERT_FALSE(IsLibraryMapped(LibraryPath(TestModuleName)));
    FScopedLogCapture Capture(FName(TEXT("LogModuleManager")));
    // Looking up a symbol through a library handle also searches the libraries it depends on, so a
    // plain lookup of InitializeModule could find the dependency's function. The manager must not
    // accept that one.
    EXPECT_EQ(Load(Name), nullptr);
    EXPECT_THAT(Warnings(Capture),
                ElementsAre(HasSubstr("LoadModule: module [ModuleManagerTestNoEntry] has no InitializeModule entry "
                                      "point: ")));
    EXPECT_FALSE(Manager.IsModuleLoaded(FName(FString::FromUtf8(Name))));
    EXPECT_FALSE(IsLibraryMapped(LibraryPath(Name)));
    // The library it depends on, which has an entry point, was neither used nor left behind.
    EXPECT_FALSE(IsLibraryMapped(LibraryPath(TestModuleName)));
}

TEST_F(ModuleManagerTest, ALibraryWhoseEntryPointAnswersNullIsClosedAgain)
{
    const char* const Name = "ModuleManagerTestNullEntry";
    FScopedLogCapture Capture(FName(TEXT("LogModuleManager")));
    EXPECT_EQ(Load(Name), nullptr);
    EXPECT_THAT(Warnings(Capture),
                ElementsAre("LoadModule: InitializeModule of module [ModuleManagerTestNullEntry] answered null"));
    EXPECT_FALSE(Manager.IsModuleLoaded(FName(FString::FromUtf8(Name))));
    EXPECT_FALSE(IsLibraryMapped(LibraryPath(Name)));
}

TEST_F(ModuleManagerTest, ALibraryModuleUnloadsForRealAndReloadsFresh)
{
    using FGetStartupCount = int32();
    using FSetEventSink = void(void (*)(const char*));
    const std::string Path = LibraryPath(TestModuleName);
    ASSERT_FALSE(IsLibraryMapped(Path));

    // The second round shows that nothing survives the first: a library left mapped would keep its
    // startup count and answer 2.
    for (int32 Round = 0; Round < 2; ++Round)
    {
        IModuleInterface* Module = Load(TestModuleName);
        ASSERT_NE(Module, nullptr) << "round " << Round;
        ASSERT_TRUE(IsLibraryMapped(Path));
        // Static state starts over on every load: the count is never carried over from the last one.
        EXPECT_EQ(CallExport<FGetStartupCount>(TestModuleName, "TestModule_GetStartupCount"), 1) << "round " << Round;
        // Loading again returns the same module, and the count staying at 1 shows that startup was
        // not repeated.
        EXPECT_EQ(Load(TestModuleName), Module);
        EXPECT_EQ(CallExport<FGetStartupCount>(TestModuleName, "TestModule_GetStartupCount"), 1);

        GLibraryEvents.clear();
        // Installed after the load, so only unload hooks are recorded, and in every round, since
        // the library is unloaded at the end of each.
        CallExport<FSetEventSink>(TestModuleName, "TestModule_SetEventSink", &RecordLibraryEvent);
        ASSERT_TRUE(Manager.UnloadModule(FName(FString::FromUtf8(TestModuleName))));
        // "Destroy" has to arrive before the library is closed, because the module's destructor is
        // code inside that library.
        EXPECT_THAT(GLibraryEvents, ElementsAre("PreUnload", "ShutdownModule", "Destroy"));
        EXPECT_FALSE(IsLibraryMapped(Path)) << "dlclose must really unload the library";
    }
}

TEST_F(ModuleManagerTest, AModuleLinkedIntoTheProcessIsPreferredOverALibrary)
{
    // A library of this name exists in the module directory, so the load could succeed either way.
    // The Beta events and the missing mapping show which one was taken.
    Manager.RegisterStaticModule(FName(FString::FromUtf8(TestModuleName)), &CreateBeta);
    IModuleInterface* Module = Load(TestModuleName);
    ASSERT_NE(Module, nullptr);
    EXPECT_THAT(GEvents, ElementsAre("Beta:Create", "Beta:StartupModule", "Beta:PostLoad"));
    EXPECT_FALSE(IsLibraryMapped(LibraryPath(TestModuleName)));
}

TEST_F(ModuleManagerTest, RegisteringANameAgainReplacesTheFunction)
{
    // SetUp already registered this name with CreateAlpha. The events say "Gamma" because a
    // recording module uses the name its Create function gave it, not the one it was loaded by.
    Manager.RegisterStaticModule(FName(TEXT("Alpha")), &CreateGamma);
    ASSERT_NE(Load(TEXT("Alpha")), nullptr);
    EXPECT_THAT(GEvents, ElementsAre("Gamma:Create", "Gamma:StartupModule", "Gamma:PostLoad"));
}

TEST_F(ModuleManagerTest, DestroyingAManagerUnloadsItsModules)
{
    {
        // A manager in an inner scope, so that its destructor runs before the events are compared.
        // Clearing them as the last step leaves only what the destructor caused.
        FModuleManager Local;
        Local.RegisterStaticModule(FName(TEXT("Alpha")), &CreateAlpha);
        Local.RegisterStaticModule(FName(TEXT("Beta")), &CreateBeta);
        ASSERT_NE(Local.LoadModule(FName(TEXT("Alpha"))), nullptr);
        ASSERT_NE(Local.LoadModule(FName(TEXT("Beta"))), nullptr);
        GEvents.clear();
    }
    EXPECT_THAT(GEvents, ElementsAre("Beta:PreUnload", "Beta:ShutdownModule", "Beta:Destroy", "Alpha:PreUnload",
                                     "Alpha:ShutdownModule", "Alpha:Destroy"));
}

TEST(ModuleManagerNameTest, ValidNamesAreShortAndPlain)
{
    // ASCII letters, digits and underscores are accepted in any position, even a digit in front.
    // Empty text, punctuation, blanks, line ends and letters outside ASCII are refused.
    const struct
    {
        const TCHAR* Name;
        bool bValid;
    } Cases[] = {
        {TEXT("PlayTimeLimit"), true},
        {TEXT("Online_Subsystem2"), true},
        {TEXT("_"), true},
        {TEXT("9"), true},
        {TEXT(""), false},
        {TEXT("a-b"), false},
        {TEXT("a.b"), false},
        {TEXT("a/b"), false},
        {TEXT("a\\b"), false},
        {TEXT(" a"), false},
        {TEXT("a\n"), false},
        {TEXT("\u00e9"), false},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(FModuleManager::IsValidModuleName(Case.Name), Case.bValid) << Utf8(Case.Name);
    }
    // The limit itself is allowed: 64 characters pass and 65 do not.
    EXPECT_TRUE(FModuleManager::IsValidModuleName(FString::FromUtf8(std::string(64, 'x').c_str())));
    EXPECT_FALSE(FModuleManager::IsValidModuleName(FString::FromUtf8(std::string(65, 'x').c_str())));
    // The string still has length 2 after its second character becomes zero, so the check must go
    // by the length and not stop at the first terminator.
    FString WithNul(TEXT("ab"));
    WithNul[1] = TEXT('\0');
    EXPECT_FALSE(FModuleManager::IsValidModuleName(WithNul)) << "an embedded terminator would cut the path short";
}
