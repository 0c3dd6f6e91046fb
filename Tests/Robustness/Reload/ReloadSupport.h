// Helpers of the reload tests: where the module libraries lie, whether one is still mapped, and
// whether this build runs under AddressSanitizer (which cannot symbolise a leak in unloaded code, so
// the leak run keeps the libraries mapped instead of unloading them).
#pragma once

#include <dlfcn.h>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define PTL_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PTL_TEST_UNDER_ASAN 1
#endif
#endif
#ifndef PTL_TEST_UNDER_ASAN
#define PTL_TEST_UNDER_ASAN 0
#endif

inline std::string ModuleLibraryPath(const char* Name)
{
    char Buffer[4096] = {};
    const ssize_t Length = readlink("/proc/self/exe", Buffer, sizeof(Buffer) - 1);
    const std::string Path(Buffer, Length > 0 ? size_t(Length) : 0);
    return Path.substr(0, Path.rfind('/')) + "/lib" + Name + ".so";
}

// Asks without loading: null from RTLD_NOLOAD means the library is really gone.
inline bool IsLibraryMapped(const char* Name)
{
    void* Handle = dlopen(ModuleLibraryPath(Name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (Handle)
    {
        dlclose(Handle);
    }
    return Handle != nullptr;
}

// A test that needs the library to unload starts with this: once a test of the same process pinned
// it (the soak does under ASan), it can never unload again.
#define SKIP_IF_LIBRARY_PINNED(Name)                                                                                   \
    if (IsLibraryMapped(Name))                                                                                         \
    {                                                                                                                  \
        GTEST_SKIP() << Name << " is pinned by an earlier test of this process";                                       \
    }
