/*
 * Reports a failed assertion on stderr, with an optional printf-style message, and ends the
 * process through abort, so control does not return to the caller.
 */
#include "Misc/AssertionMacros.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void FDebug::AssertFailed(const char* Expression, const char* File, int32 Line, const char* Format, ...)
{
    std::fprintf(stderr, "Assertion failed: %s\n  at %s:%d\n", Expression, File, static_cast<int>(Line));
    if (Format)
    {
        std::va_list Args;
        va_start(Args, Format);
        std::fputs("  ", stderr);
        std::vfprintf(stderr, Format, Args);
        std::fputc('\n', stderr);
        va_end(Args);
    }
    // abort need not flush stdio buffers, so that is done first.
    std::fflush(stderr);
    std::abort();
}
