// IModuleInterface: the object a module library hands to the module manager. The library exports
//
//   extern "C" DLLEXPORT IModuleInterface* InitializeModule() { return new FMyModule(); }
//
// and the manager then drives the object: StartupModule, PostLoad, ... PreUnload, ShutdownModule, and
// finally `delete` through the virtual destructor. The deleting destructor is compiled with the
// concrete class, in the module's library, so the object goes back to the allocator that library's
// `new` took it from; a library must therefore create its module object with `new`. All hooks run on
// the game thread.
#pragma once

#include "CoreTypes.h"

class IModuleInterface
{
public:
    virtual ~IModuleInterface();

    // After InitializeModule. The manager already answers GetModule with this object, so code run from
    // here may look the module up; modules it loads count as loaded before this one.
    virtual void StartupModule() {}
    // Before ShutdownModule, while every other loaded module is still up.
    virtual void PreUnload() {}
    // After StartupModule.
    virtual void PostLoad() {}
    // Last call before destruction; must withdraw everything StartupModule registered, also after a
    // start-up that did only part of its work.
    virtual void ShutdownModule() {}
};

// The signature of the exported InitializeModule entry point; null means the module could not be created.
using FInitializeModuleFunction = IModuleInterface* (*)();
