// FHostModules: the modules the host runs, loaded by name from the module directory in a fixed order
// (OnlineSubsystem, PlayTimeLimit, PlayTimeLedger, DemoGame) and unloaded the other way round, so
// every shut-down hook runs while what it uses still exists. Restart does both, as a game that quits
// and starts again, while the process, its configuration and its clocks stay.
//
//   FHostModules Modules;
//   if (!Modules.Load(Directory)) { ...exit status 1... }
//   Modules.GetGame()->LoginUsersFromConfig();
//
// Game thread only.
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

class IDemoGame;

class FHostModules
{
public:
    // Checks that Directory exists and loads every module from it; false, with the reason reported on
    // standard error, at the first one that cannot be loaded (those before it stay loaded).
    bool Load(const FString& Directory);
    // Every loaded module, newest first.
    void UnloadAll();
    // UnloadAll, then Load from the same directory.
    bool Restart();

    // The demo game while every module is loaded; null otherwise.
    IDemoGame* GetGame() const { return Game; }

private:
    FString Directory;
    IDemoGame* Game = nullptr;
};
