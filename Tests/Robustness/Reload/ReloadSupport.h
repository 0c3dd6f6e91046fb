// Helpers of the reload tests: whether this build runs under AddressSanitizer (which cannot symbolise a leak in
// unloaded code, so the leak run keeps the libraries mapped instead of unloading them).
#pragma once

#include "Support/TestProcess.h"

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

// A test that needs the library to unload starts with this: once a test of the same process pinned
// it (the soak does under ASan), it can never unload again.
#define SKIP_IF_LIBRARY_PINNED(Name)                                                                                   \
    if (IsLibraryMapped(Name))                                                                                         \
    {                                                                                                                  \
        GTEST_SKIP() << Name << " is pinned by an earlier test of this process";                                       \
    }
