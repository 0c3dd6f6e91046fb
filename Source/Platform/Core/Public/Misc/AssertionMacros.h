// Contract checks: a violated `check` is a programming error in the caller (index out of range,
// executing an unbound delegate, a count dropping below zero). It prints the file, line and
// expression to stderr and aborts; it is never used for bad input at run time.
//
//   check(Index < Num());
//   checkf(IsBound(), "Execute called on an unbound delegate; test IsBound() or use ExecuteIfBound()");
#pragma once

#include "CoreTypes.h"

struct FDebug
{
    [[noreturn]] static void AssertFailed(const char* Expression, const char* File, int32 Line,
                                          const char* Format = nullptr, ...) __attribute__((format(printf, 4, 5)));
};

#define check(Expression)                                                                                              \
    do                                                                                                                 \
    {                                                                                                                  \
        if (UNLIKELY(!(Expression)))                                                                                   \
        {                                                                                                              \
            FDebug::AssertFailed(#Expression, __FILE__, __LINE__);                                                     \
        }                                                                                                              \
    } while (0)

#define checkf(Expression, Format, ...)                                                                                \
    do                                                                                                                 \
    {                                                                                                                  \
        if (UNLIKELY(!(Expression)))                                                                                   \
        {                                                                                                              \
            FDebug::AssertFailed(#Expression, __FILE__, __LINE__, Format __VA_OPT__(, ) __VA_ARGS__);                  \
        }                                                                                                              \
    } while (0)

#define checkNoEntry() FDebug::AssertFailed("unreachable code reached", __FILE__, __LINE__)
