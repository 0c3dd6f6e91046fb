// The property check of the fuzz targets: a failed expectation prints what broke and aborts, so the
// fuzzer keeps the input as a crash and the corpus replay fails on it.
//
//   FUZZ_EXPECT(End >= Start, "Strtoi moved End before the text");
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_EXPECT(Condition, Message)                                                                                \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(Condition))                                                                                              \
        {                                                                                                              \
            std::fprintf(stderr, "%s:%d: property broken: %s (%s)\n", __FILE__, __LINE__, Message, #Condition);        \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)
