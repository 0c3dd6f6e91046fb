/*
 * Loads and unloads the online subsystem module through the module manager and checks what
 * IOnlineSubsystem::Get answers in each state. The tests that need the module load it through
 * LoadOnlineModule, take the subsystem found under LocalName() as reference and compare other
 * lookups with that pointer, so a second instance would not pass. Loaded modules, GConfig and the
 * core's state are shared by the whole process. SetUp and TearDown therefore both bring the core
 * up and remove the configured default, so that no test inherits another's state.
 */
#include "Config/ConfigCacheIni.h"
#include "Logging/OutputDeviceMemory.h"
#include "Misc/CoreLifecycle.h"
#include "Modules/ModuleManager.h"
#include "PlatformOnline.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

namespace
{
const FName& LocalName()
{
    static const FName Name(TEXT("Local"));
    return Name;
}

class OnlineSubsystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GConfig is null while the core is down, as the test without configuration shows, so Init
        // has to come before the key is removed.
        FCoreLifecycle::Init();
        GConfig->RemoveKey(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), GEngineIni);
    }

    void TearDown() override
    {
        // Unloading here lets the next test start without the module, which
        // NothingIsFoundBeforeTheModuleIsLoaded asserts.
        FModuleManager::Get().UnloadModule(FOnlineSubsystemModule::GetModuleName());
        // A test may have called Exit and left GConfig null, which would make the next line
        // dereference null. After the other tests the core is still up, so a repeated Init has to
        // be harmless.
        FCoreLifecycle::Init();
        GConfig->RemoveKey(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), GEngineIni);
    }

    static IModuleInterface* LoadOnlineModule()
    {
        return FModuleManager::Get().LoadModule(FOnlineSubsystemModule::GetModuleName());
    }
};
} // namespace

TEST_F(OnlineSubsystemTest, NothingIsFoundBeforeTheModuleIsLoaded)
{
    // A precondition rather than the subject: with the module still loaded, the two null checks
    // below would test something else.
    ASSERT_FALSE(FModuleManager::Get().IsModuleLoaded(FOnlineSubsystemModule::GetModuleName()));
    EXPECT_EQ(IOnlineSubsystem::Get(), nullptr);
    EXPECT_EQ(IOnlineSubsystem::Get(LocalName()), nullptr);
}

TEST_F(OnlineSubsystemTest, TheLibraryLoadsAsTheOnlineSubsystemModule)
{
    IModuleInterface* Module = LoadOnlineModule();
    ASSERT_NE(Module, nullptr);
    // The cast looks at the object's real type, so it gives null if a different module class was
    // created under this name.
    EXPECT_NE(dynamic_cast<FOnlineSubsystemModule*>(Module), nullptr);
    EXPECT_EQ(FOnlineSubsystemModule::GetModuleName(), FName(TEXT("OnlineSubsystem")));
    // Compares addresses, not values: both calls must return a reference to one stored name.
    EXPECT_EQ(&FOnlineSubsystemModule::GetModuleName(), &FOnlineSubsystemModule::GetModuleName()) << "built once";
}

TEST_F(OnlineSubsystemTest, LooksSubsystemsUpByName)
{
    ASSERT_NE(LoadOnlineModule(), nullptr);
    IOnlineSubsystem* Local = IOnlineSubsystem::Get(LocalName());
    ASSERT_NE(Local, nullptr);
    EXPECT_EQ(Local->GetSubsystemName(), LocalName());
    EXPECT_NE(Local->GetIdentityInterface(), nullptr);

    // The rows that must fail are near misses: one letter more, one letter fewer, a path that ends
    // in the right name and the module's own name. None of them may fall back to Local.
    const struct
    {
        const TCHAR* Name;
        bool bFound;
    } Cases[] = {
        {TEXT("Local"), true},
        {TEXT("LOCAL"), true}, // names ignore letter case
        {TEXT("Locale"), false},
        {TEXT("Loca"), false},
        {TEXT("Unknown"), false},
        {TEXT("../Local"), false},
        {TEXT("OnlineSubsystem"), false},
    };
    for (const auto& Case : Cases)
    {
        IOnlineSubsystem* Found = IOnlineSubsystem::Get(FName(Case.Name));
        EXPECT_EQ(Found, Case.bFound ? Local : nullptr) << FString(Case.Name).ToUtf8().Get();
    }
}

TEST_F(OnlineSubsystemTest, AnUnknownNameLoadsNothing)
{
    ASSERT_NE(LoadOnlineModule(), nullptr);
    // Taken after the online module is in, so a lookup that loaded a module under the requested
    // name would raise the count.
    const int32 Loaded = FModuleManager::Get().GetNumLoadedModules();
    EXPECT_EQ(IOnlineSubsystem::Get(FName(TEXT("ModuleManagerTestModule"))), nullptr);
    EXPECT_EQ(FModuleManager::Get().GetNumLoadedModules(), Loaded);
}

TEST_F(OnlineSubsystemTest, TheNoneNameGivesTheConfiguredDefault)
{
    ASSERT_NE(LoadOnlineModule(), nullptr);
    IOnlineSubsystem* Local = IOnlineSubsystem::Get(LocalName());
    ASSERT_NE(Local, nullptr);

    // No key: "Local".
    EXPECT_EQ(IOnlineSubsystem::Get(), Local);
    EXPECT_EQ(IOnlineSubsystem::Get(NAME_None), Local);

    const struct
    {
        const TCHAR* Configured;
        bool bFindsLocal;
    } Cases[] = {
        {TEXT("Local"), true},      {TEXT("local"), true},
        {TEXT("  Local  "), true},  {TEXT(""), true}, // an empty value means the built-in default
        {TEXT("Elsewhere"), false},
    };
    for (const auto& Case : Cases)
    {
        // The value changes while the module stays loaded, so the default has to be read at lookup
        // time. With "Elsewhere" the lookup gives null: a configured name that isn't found does
        // not fall back to "Local", while blanks around a name are ignored.
        GConfig->SetString(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), Case.Configured, GEngineIni);
        EXPECT_EQ(IOnlineSubsystem::Get(), Case.bFindsLocal ? Local : nullptr)
            << FString(Case.Configured).ToUtf8().Get();
        // A name given explicitly is not affected by the default.
        EXPECT_EQ(IOnlineSubsystem::Get(LocalName()), Local);
    }
}

TEST_F(OnlineSubsystemTest, WithoutConfigurationTheDefaultIsLocal)
{
    ASSERT_NE(LoadOnlineModule(), nullptr);
    // Takes the configuration away but leaves the module loaded, so the lookups below must cope
    // with a null GConfig. TearDown brings the core up again.
    FCoreLifecycle::Exit();
    ASSERT_EQ(GConfig, nullptr);
    EXPECT_EQ(FOnlineSubsystemModule::GetDefaultSubsystemName(), LocalName());
    // Two null results would also be equal, which is why the next line checks for a non-null one.
    EXPECT_EQ(IOnlineSubsystem::Get(), IOnlineSubsystem::Get(LocalName()));
    EXPECT_NE(IOnlineSubsystem::Get(), nullptr);
}

TEST_F(OnlineSubsystemTest, UnloadingTheModuleReleasesItsSubsystems)
{
    ASSERT_NE(LoadOnlineModule(), nullptr);
    IOnlineIdentityPtr Identity = IOnlineSubsystem::Get()->GetIdentityInterface();
    ASSERT_TRUE(Identity->Login(0, TEXT("Alice")));
    const FUniqueNetIdPtr Kept = Identity->GetUniquePlayerId(0);
    const TWeakPtr<IOnlineIdentity> WeakIdentity = Identity;
    // Drops the test's own strong reference. Otherwise it would keep the service alive through the
    // unload, and the weak pointer would stay valid.
    Identity.Reset();

    ASSERT_TRUE(FModuleManager::Get().UnloadModule(FOnlineSubsystemModule::GetModuleName()));
    EXPECT_EQ(IOnlineSubsystem::Get(), nullptr);
    EXPECT_FALSE(WeakIdentity.IsValid()) << "the identity service went with its subsystem";
    // Ids are shared: one still held stays usable.
    ASSERT_TRUE(Kept.IsValid());
    EXPECT_EQ(std::string(Kept->ToString().ToUtf8().Get()), "Alice");

    // A new load starts with nobody logged in.
    ASSERT_NE(LoadOnlineModule(), nullptr);
    ASSERT_NE(IOnlineSubsystem::Get(), nullptr);
    EXPECT_EQ(IOnlineSubsystem::Get()->GetIdentityInterface()->GetUniquePlayerId(0), nullptr);
}

TEST_F(OnlineSubsystemTest, StartupAndShutdownAreSymmetricAndRepeatable)
{
    // A dynamic_cast of null gives null, so the one assertion below covers both a failed load and
    // a wrong class.
    auto* Module = dynamic_cast<FOnlineSubsystemModule*>(LoadOnlineModule());
    ASSERT_NE(Module, nullptr);
    IOnlineSubsystem* Local = Module->GetOnlineSubsystem(LocalName());
    ASSERT_NE(Local, nullptr);

    Module->StartupModule(); // a second start-up keeps what the first made
    EXPECT_EQ(Module->GetOnlineSubsystem(LocalName()), Local);

    Module->ShutdownModule();
    EXPECT_EQ(Module->GetOnlineSubsystem(LocalName()), nullptr);
    // The module manager has not unloaded the module here, only its subsystems are gone, and the
    // static lookup must still answer with null.
    EXPECT_EQ(IOnlineSubsystem::Get(), nullptr);
    Module->ShutdownModule(); // and a second shut-down does nothing

    Module->StartupModule();
    // Only non-null is checked: the new subsystem may get the old one's address, so comparing it
    // with Local would prove nothing.
    EXPECT_NE(Module->GetOnlineSubsystem(LocalName()), nullptr);
}
