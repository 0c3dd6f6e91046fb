/*
 * Loads modules by name, from a registered function or a shared library in the module directory,
 * and runs their start-up and shut-down hooks. Each entry moves from Loading to Loaded to
 * Unloading, and that state decides what a hook calling back into the manager may do. The order of
 * the module list is the order in which start-up finished, and UnloadAllModules works from its
 * end. Hooks can change the list, so an index is looked up again after they run.
 */
#include "Modules/ModuleManager.h"

#include "Logging/LogMacros.h"

#include <dlfcn.h>
#include <link.h>
#include <new>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogModuleManager, Log, All);

namespace
{
const char* const InitializeModuleSymbol = "InitializeModule";

// dlerror hands out its message once and then forgets it, so this must be called right after the
// failure and before any other loader call.
FString LastLoaderError()
{
    const char* Error = dlerror();
    return FString::FromUtf8(Error ? Error : "no reason given");
}

FString ExecutableDirectory()
{
    char Buffer[4096];
    const ssize_t Length = readlink("/proc/self/exe", Buffer, sizeof(Buffer));
    // readlink adds no terminator and cuts a long path silently, so a completely filled buffer
    // counts as truncated and falls back to the current directory.
    if (Length <= 0 || Length >= static_cast<ssize_t>(sizeof(Buffer)))
    {
        return FString(TEXT("."));
    }
    ssize_t Slash = Length - 1;
    while (Slash > 0 && Buffer[Slash] != '/')
    {
        --Slash;
    }
    // For "/opt/app/bin/tool" the last slash is at index 12, so the first 12 units,
    // "/opt/app/bin", are returned. For "/tool" it is at index 0, and the root itself is the
    // answer.
    return Slash <= 0 ? FString(TEXT("/")) : FString::FromUtf8(Buffer, static_cast<int32>(Slash));
}

// A symbol found through a library handle may come from any library that one depends on; an entry point
// counts only when the library itself defines it.
bool IsDefinedBy(void* LibraryHandle, void* Symbol)
{
    // The loader keeps one link_map record per loaded library, so comparing the two pointers
    // compares the libraries.
    link_map* LibraryMap = nullptr;
    if (dlinfo(LibraryHandle, RTLD_DI_LINKMAP, &LibraryMap) != 0 || !LibraryMap)
    {
        return false;
    }
    Dl_info Info;
    link_map* SymbolMap = nullptr;
    if (dladdr1(Symbol, &Info, reinterpret_cast<void**>(&SymbolMap), RTLD_DL_LINKMAP) == 0)
    {
        return false;
    }
    return SymbolMap == LibraryMap;
}

// Names are shown as given but kept short: they may come from outside input.
FString Printable(const FString& NameText)
{
    constexpr int32 MaxShown = FModuleManager::MaxModuleNameLength + 16;
    return NameText.Len() > MaxShown ? NameText.Left(MaxShown) + TEXT("...") : NameText;
}
} // namespace

FModuleManager& FModuleManager::Get()
{
    // Never destroyed: modules are unloaded by the host's UnloadAllModules, not by static destruction,
    // which would run their hooks after the services they use are gone.
    alignas(FModuleManager) static unsigned char Storage[sizeof(FModuleManager)];
    static FModuleManager* const Manager = ::new (Storage) FModuleManager();
    return *Manager;
}

FModuleManager::FModuleManager() : ModuleDirectory(ExecutableDirectory()) {}

FModuleManager::~FModuleManager()
{
    UnloadAllModules();
}

// Slashes and dots are refused, so a name that passes cannot lead out of the module directory when
// OpenLibrary puts it into a path.
bool FModuleManager::IsValidModuleName(const FString& ModuleName)
{
    if (ModuleName.IsEmpty() || ModuleName.Len() > MaxModuleNameLength)
    {
        return false;
    }
    for (int32 Index = 0; Index < ModuleName.Len(); ++Index)
    {
        const TCHAR Character = ModuleName[Index];
        if (!FChar::IsAlnum(Character) && Character != TEXT('_'))
        {
            return false;
        }
    }
    return true;
}

int32 FModuleManager::FindModuleIndex(const FName& ModuleName) const
{
    for (int32 Index = 0; Index < Modules.Num(); ++Index)
    {
        if (Modules[Index].Name == ModuleName)
        {
            return Index;
        }
    }
    return INDEX_NONE;
}

FInitializeModuleFunction FModuleManager::FindStaticModule(const FName& ModuleName) const
{
    for (const FStaticModule& Static : StaticModules)
    {
        if (Static.Name == ModuleName)
        {
            return Static.InitializeFunction;
        }
    }
    return nullptr;
}

void FModuleManager::RegisterStaticModule(const FName& ModuleName, FInitializeModuleFunction InitializeFunction)
{
    checkf(!ModuleName.IsNone() && IsValidModuleName(ModuleName.ToString()),
           "RegisterStaticModule: a module name is 1 to %d letters, digits or underscores", MaxModuleNameLength);
    checkf(InitializeFunction != nullptr, "RegisterStaticModule: the initialize function must not be null");
    // Registering a name again replaces its function. A module that is already in the list is
    // unaffected, since LoadModule looks there first.
    for (FStaticModule& Static : StaticModules)
    {
        if (Static.Name == ModuleName)
        {
            Static.InitializeFunction = InitializeFunction;
            return;
        }
    }
    StaticModules.Add(FStaticModule{ModuleName, InitializeFunction});
}

// Directory "/opt/app" and name "Net" give "/opt/app/libNet.so"; an empty directory gives
// "./libNet.so". On success the caller takes over the handle and must close it. On failure the
// handle is null and the library has been closed again.
FInitializeModuleFunction FModuleManager::OpenLibrary(const FString& NameText, void*& OutLibraryHandle) const
{
    OutLibraryHandle = nullptr;
    // Never a bare file name: dlopen would search the system library path for it.
    FString Path = ModuleDirectory.IsEmpty() ? FString(TEXT(".")) : ModuleDirectory;
    if (!Path.EndsWith(TEXT("/")))
    {
        Path += TEXT('/');
    }
    Path += TEXT("lib");
    Path += NameText;
    Path += TEXT(".so");

    // RTLD_NOW makes unresolved symbols fail here and not at a first call later. RTLD_LOCAL keeps
    // the library's symbols from serving later loaded libraries, as each module exports the same
    // entry point name.
    void* Handle = dlopen(Path.ToUtf8().Get(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle)
    {
        const FString Reason = LastLoaderError();
        CORE_LOG(LogModuleManager, Warning, TEXT("LoadModule: cannot load module [%s]: %s"), *NameText, *Reason);
        return nullptr;
    }

    // Discards any older error, so that a message read after dlsym belongs to this lookup.
    dlerror();
    void* Symbol = dlsym(Handle, InitializeModuleSymbol);
    if (!Symbol || !IsDefinedBy(Handle, Symbol))
    {
        // Read before dlclose, which may replace the loader's message.
        const FString Reason = Symbol ? FString(TEXT("the library does not define it itself")) : LastLoaderError();
        CORE_LOG(LogModuleManager, Warning, TEXT("LoadModule: module [%s] has no InitializeModule entry point: %s"),
                 *NameText, *Reason);
        dlclose(Handle);
        return nullptr;
    }
    OutLibraryHandle = Handle;
    return reinterpret_cast<FInitializeModuleFunction>(Symbol);
}

IModuleInterface* FModuleManager::LoadModule(const FName& ModuleName)
{
    const int32 ExistingIndex = FindModuleIndex(ModuleName);
    if (ExistingIndex != INDEX_NONE)
    {
        // A module still in its start-up is returned as it is, which ends the recursion when two
        // modules load each other. One being unloaded is refused, because its object is about to
        // be deleted.
        const FModuleEntry& Existing = Modules[ExistingIndex];
        if (Existing.State == EModuleState::Unloading)
        {
            CORE_LOG(LogModuleManager, Warning, TEXT("LoadModule: module [%s] is being unloaded"),
                     *Existing.Name.ToString());
            return nullptr;
        }
        return Existing.Module;
    }

    const FString NameText = ModuleName.IsNone() ? FString() : ModuleName.ToString();
    if (!IsValidModuleName(NameText))
    {
        CORE_LOG(LogModuleManager, Warning,
                 TEXT("LoadModule: refusing module name [%s]: a module name is 1 to %d letters, digits or underscores"),
                 *Printable(NameText), MaxModuleNameLength);
        return nullptr;
    }

    void* LibraryHandle = nullptr;
    // A registered function wins over a library of the same name. LibraryHandle then stays null,
    // which later tells UnloadModule that there is nothing to close.
    FInitializeModuleFunction InitializeFunction = FindStaticModule(ModuleName);
    if (!InitializeFunction)
    {
        InitializeFunction = OpenLibrary(NameText, LibraryHandle);
        if (!InitializeFunction)
        {
            return nullptr;
        }
    }

    IModuleInterface* Module = InitializeFunction();
    if (!Module)
    {
        CORE_LOG(LogModuleManager, Warning, TEXT("LoadModule: InitializeModule of module [%s] answered null"),
                 *NameText);
        if (LibraryHandle)
        {
            dlclose(LibraryHandle);
        }
        return nullptr;
    }

    FModuleEntry Entry;
    Entry.Name = ModuleName;
    Entry.Module = Module;
    Entry.LibraryHandle = LibraryHandle;
    Entry.State = EModuleState::Loading;
    // Listed before the hooks run, so that a nested LoadModule of the same name finds this entry
    // and does not create a second object.
    Modules.Add(Entry);

    Module->StartupModule();
    Module->PostLoad();

    // Modules that its start-up loaded now come first, so that they are unloaded after it.
    const int32 Index = FindModuleIndex(ModuleName);
    checkf(Index != INDEX_NONE, "LoadModule: module entry vanished during its own start-up");
    Entry = Modules[Index];
    Modules.RemoveAt(Index, 1, false);
    Entry.State = EModuleState::Loaded;
    Modules.Add(Entry);
    return Module;
}

bool FModuleManager::UnloadModule(const FName& ModuleName)
{
    const int32 Index = FindModuleIndex(ModuleName);
    if (Index == INDEX_NONE)
    {
        return false;
    }
    // Only a Loaded module may go: in the other two states its hooks are still on the call stack,
    // and deleting the object would pull it away beneath them.
    if (Modules[Index].State != EModuleState::Loaded)
    {
        CORE_LOG(LogModuleManager, Warning, TEXT("UnloadModule: module [%s] is still %s"),
                 *Modules[Index].Name.ToString(),
                 Modules[Index].State == EModuleState::Loading ? TEXT("loading") : TEXT("unloading"));
        return false;
    }

    // The name is copied: hooks may load and unload other modules, which moves the entries.
    const FName Name = Modules[Index].Name;
    IModuleInterface* Module = Modules[Index].Module;
    // Set before the hooks, so that a hook which unloads its own module again is turned away and
    // the object is deleted once.
    Modules[Index].State = EModuleState::Unloading;

    Module->PreUnload();
    Module->ShutdownModule();

    const int32 CurrentIndex = FindModuleIndex(Name);
    checkf(CurrentIndex != INDEX_NONE, "UnloadModule: module entry vanished during its own shut-down");
    void* LibraryHandle = Modules[CurrentIndex].LibraryHandle;
    Modules.RemoveAt(CurrentIndex, 1, false);

    // The deleting destructor belongs to the module's own class, so the library that made the object
    // frees it; the library must stay mapped until then.
    delete Module;
    // By now the entry and the object are gone, so a failed close is only logged and the unload
    // still counts as done.
    if (LibraryHandle && dlclose(LibraryHandle) != 0)
    {
        const FString Reason = LastLoaderError();
        CORE_LOG(LogModuleManager, Warning, TEXT("UnloadModule: closing the library of module [%s] failed: %s"),
                 *Name.ToString(), *Reason);
    }
    return true;
}

// The search starts afresh each round because hooks may add or remove entries, and modules loaded
// by a hook are picked up too. Entries that are not Loaded are skipped: UnloadModule would refuse
// them, and a call from inside a hook would loop forever.
void FModuleManager::UnloadAllModules()
{
    for (;;)
    {
        int32 Index = Modules.Num() - 1;
        while (Index >= 0 && Modules[Index].State != EModuleState::Loaded)
        {
            --Index;
        }
        if (Index < 0)
        {
            return;
        }
        const FName Name = Modules[Index].Name;
        UnloadModule(Name);
    }
}

IModuleInterface* FModuleManager::GetModule(const FName& ModuleName) const
{
    const int32 Index = FindModuleIndex(ModuleName);
    // Also answers modules that are still starting up or shutting down, so a non-null result does
    // not mean that start-up has finished.
    return Index == INDEX_NONE ? nullptr : Modules[Index].Module;
}

bool FModuleManager::IsModuleLoaded(const FName& ModuleName) const
{
    // True from just before StartupModule until both unload hooks have returned, whatever the
    // entry's state.
    return FindModuleIndex(ModuleName) != INDEX_NONE;
}

void FModuleManager::SetModuleDirectory(const FString& Directory)
{
    // Affects only libraries opened from now on; modules already in the list keep their handles.
    ModuleDirectory = Directory;
}

FString FModuleManager::GetModuleDirectory() const
{
    return ModuleDirectory;
}
