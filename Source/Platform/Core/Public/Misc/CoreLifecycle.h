// Brings up and tears down the parts of the platform core that need an explicit start: the
// configuration cache. Logging and the clock need no start and work at any time.
//
//   FCoreLifecycle::Init();
//   GConfig->LoadFile(GEngineIni, TEXT("Config/Engine.ini"));
//   ...
//   FCoreLifecycle::Exit();
//
// Both are idempotent: Init with GConfig already made keeps it, Exit without it does nothing.
// Call them from the game thread, and not while other threads use GConfig.
#pragma once

#include "CoreTypes.h"

struct FCoreLifecycle
{
    // Creates GConfig and sets GEngineIni to TEXT("Engine").
    static void Init();
    // Flushes GLog, destroys GConfig and sets it to null; GEngineIni keeps its name.
    static void Exit();
};
