// A module library whose entry point cannot create its module.
#include "Modules/ModuleInterface.h"

extern "C" DLLEXPORT IModuleInterface* InitializeModule()
{
    return nullptr;
}
