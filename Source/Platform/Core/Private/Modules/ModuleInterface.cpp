#include "Modules/ModuleInterface.h"

// Out of line so the vtable and type information live once, in the core library.
IModuleInterface::~IModuleInterface() = default;
