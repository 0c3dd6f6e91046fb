#include "Texts/IcuLibraries.h"

#include <dlfcn.h>
#include <unicode/msgfmt.h>
#include <unicode/utypes.h>

namespace
{
void KeepLoadedAt(const void* Symbol)
{
    Dl_info Info;
    if (dladdr(Symbol, &Info) == 0 || !Info.dli_fname)
    {
        return;
    }
    // RTLD_NOLOAD only takes another reference to the mapped library, now marked as never unloaded;
    // the reference is never dropped.
    dlopen(Info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
} // namespace

void FIcuLibraries::KeepLoaded()
{
    KeepLoadedAt(reinterpret_cast<const void*>(&u_errorName));
    KeepLoadedAt(reinterpret_cast<const void*>(&icu::MessageFormat::getStaticClassID));
}
