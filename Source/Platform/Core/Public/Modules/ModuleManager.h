// FModuleManager: loads, finds and unloads modules by name. A module is either linked into the process
// and registered with RegisterStaticModule, or a shared library lib<Name>.so in the module directory
// that exports InitializeModule.
//
//   IModuleInterface* Module = FModuleManager::Get().LoadModule(FName(TEXT("PlayTimeLimit")));
//   ...
//   FModuleManager::Get().UnloadAllModules(); // at shut-down, newest first
//
// Game thread only: nothing here takes a lock. Module hooks may load and unload other modules; a
// module loaded from inside another's StartupModule counts as loaded before it, so it is unloaded after.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Modules/ModuleInterface.h"
#include "Strings/Name.h"
#include "Strings/String.h"

class FModuleManager
{
public:
    // The one manager of the process.
    static FModuleManager& Get();

    FModuleManager();
    ~FModuleManager();
    FModuleManager(const FModuleManager&) = delete;
    FModuleManager& operator=(const FModuleManager&) = delete;

    // Answers the loaded module, loading it first when needed: InitializeModule, StartupModule, PostLoad.
    // Null, with a Warning naming the module and the reason, when the name is not a valid module name,
    // when there is no such library, when it has no entry point or when the entry point answers null;
    // a failed load leaves nothing loaded.
    IModuleInterface* LoadModule(const FName& ModuleName);

    // PreUnload, ShutdownModule, delete, then dlclose. False when the module is not loaded, or is in
    // the middle of loading or unloading.
    bool UnloadModule(const FName& ModuleName);

    // Every module, in reverse load order.
    void UnloadAllModules();

    // Null when not loaded. Answers the object during its own StartupModule too.
    IModuleInterface* GetModule(const FName& ModuleName) const;
    bool IsModuleLoaded(const FName& ModuleName) const;
    int32 GetNumLoadedModules() const { return Modules.Num(); }

    // Where lib<Name>.so files are looked for; the directory of the running executable until set.
    void SetModuleDirectory(const FString& Directory);
    FString GetModuleDirectory() const;

    // Makes a module linked into the process loadable by name; it is then preferred over any library.
    // Registering a name again replaces the earlier function. The name must be a valid module name.
    void RegisterStaticModule(const FName& ModuleName, FInitializeModuleFunction InitializeFunction);

    // Letters, digits and underscores only, 1 to MaxModuleNameLength characters. Only such names are
    // ever turned into a library path.
    static bool IsValidModuleName(const FString& ModuleName);
    static constexpr int32 MaxModuleNameLength = 64;

private:
    enum class EModuleState : uint8
    {
        Loading,
        Loaded,
        Unloading,
    };

    struct FModuleEntry
    {
        FName Name;
        IModuleInterface* Module = nullptr;
        void* LibraryHandle = nullptr; // null for a module linked into the process
        EModuleState State = EModuleState::Loading;
    };

    struct FStaticModule
    {
        FName Name;
        FInitializeModuleFunction InitializeFunction = nullptr;
    };

    int32 FindModuleIndex(const FName& ModuleName) const;
    FInitializeModuleFunction FindStaticModule(const FName& ModuleName) const;
    // Opens lib<Name>.so and answers its entry point, or null after a Warning and with the library closed.
    FInitializeModuleFunction OpenLibrary(const FString& NameText, void*& OutLibraryHandle) const;

    // In load order; an entry moves to the end once its StartupModule has returned.
    TArray<FModuleEntry> Modules;
    TArray<FStaticModule> StaticModules;
    FString ModuleDirectory;
};
