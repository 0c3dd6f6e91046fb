#include "HostModules.h"

#include "DemoGame.h"
#include "HostPaths.h"
#include "HostReport.h"
#include "Modules/ModuleManager.h"

namespace
{
// In load order; shut-down runs the other way round. The ledger comes after the service it records
// for and before the game that binds it.
constexpr const TCHAR* ModuleNames[] = {TEXT("OnlineSubsystem"), TEXT("PlayTimeLimit"), TEXT("PlayTimeLedger"),
                                        IDemoGame::ModuleName};
} // namespace

bool FHostModules::Load(const FString& InDirectory)
{
    Directory = InDirectory;
    if (!FHostPaths::IsDirectory(Directory))
    {
        FHostReport::Error(FString::Printf(TEXT("module directory '%s' does not exist"), *Directory));
        return false;
    }
    FModuleManager& Modules = FModuleManager::Get();
    Modules.SetModuleDirectory(Directory);
    for (const TCHAR* Name : ModuleNames)
    {
        if (!Modules.LoadModule(FName(Name)))
        {
            FHostReport::Error(
                FString::Printf(TEXT("cannot load the module %s (lib%s.so in %s)"), Name, Name, *Directory));
            return false;
        }
    }
    Game = static_cast<IDemoGame*>(Modules.GetModule(FName(IDemoGame::ModuleName)));
    return true;
}

void FHostModules::UnloadAll()
{
    Game = nullptr;
    FModuleManager::Get().UnloadAllModules();
}

bool FHostModules::Restart()
{
    UnloadAll();
    return Load(Directory);
}
