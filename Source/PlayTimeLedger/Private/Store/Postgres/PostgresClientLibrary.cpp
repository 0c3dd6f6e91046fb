#include "Store/Postgres/PostgresClientLibrary.h"

#include <dlfcn.h>
#include <libpq-fe.h>

void FPostgresClientLibrary::KeepLoaded()
{
    Dl_info Info;
    if (dladdr(reinterpret_cast<void*>(&PQlibVersion), &Info) == 0 || !Info.dli_fname)
    {
        return;
    }
    // RTLD_NOLOAD only takes another reference to the mapped library, now marked as never unloaded;
    // the reference is never dropped.
    dlopen(Info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
