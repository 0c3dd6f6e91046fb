// A library without an InitializeModule of its own. It links the test module library, which has one,
// so a lookup that also searched a library's dependencies would wrongly find that.
#include "CoreTypes.h"

extern "C" int32 TestModule_GetStartupCount();

extern "C" DLLEXPORT int32 NoEntryModule_PeekStartupCount()
{
    return TestModule_GetStartupCount();
}
