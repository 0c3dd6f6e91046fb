// FMemory's default-aligned allocation and its free, for the core's own hot paths (the string copy):
// hidden symbols, so a call from inside the core library goes straight to them instead of through the
// library's PLT as a call to the exported FMemory functions must. Blocks are the same as FMemory's:
// either side may free what the other made.
#pragma once

#include "CoreTypes.h"

namespace FMemoryInternal
{
__attribute__((visibility("hidden"))) void* Malloc(SIZE_T Size);
__attribute__((visibility("hidden"))) void Free(void* Original);
} // namespace FMemoryInternal
