// The log call. One call writes one formatted UTF-16 message to GLog with its category and
// verbosity:
//
//   CORE_LOG(LogFoo, Warning, TEXT("Bad user [%s]"), *Id.ToString());
//   if (CORE_LOG_ACTIVE(LogFoo, Verbose)) { ...build an expensive report... }
//
// A verbosity above the category's compile-time maximum compiles to nothing. Otherwise the call
// tests the category's current verbosity, and only when the message is admitted are the arguments
// evaluated, formatted with FString::Printf and handed to GLog; a suppressed call costs one load and
// one compare and builds no string. Fatal is never suppressed: it writes the message, flushes every
// device and aborts the process (also reaching stderr when GLog has no devices).
#pragma once

#include "CoreTypes.h"
#include "Logging/LogCategory.h"
#include "Strings/String.h"

#include <type_traits>

struct FLogDispatch
{
    static constexpr bool IsCompiledIn(ELogVerbosity::Type Verbosity, ELogVerbosity::Type CompileTimeVerbosity)
    {
        return Verbosity == ELogVerbosity::Fatal || Verbosity <= CompileTimeVerbosity;
    }

    // Out of line and cold, so the test at the call site stays small and the formatting code stays
    // out of the caller's hot path.
    template <typename... ArgTypes>
    FORCENOINLINE __attribute__((cold)) static void
    Write(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const TCHAR* Format, ArgTypes... Args)
    {
        const FString Message = FString::Printf(Format, Args...);
        WriteMessage(Category, Verbosity, *Message);
    }

    template <typename... ArgTypes>
    [[noreturn]] FORCENOINLINE __attribute__((cold)) static void WriteFatal(const FLogCategoryBase& Category,
                                                                            const TCHAR* Format, ArgTypes... Args)
    {
        const FString Message = FString::Printf(Format, Args...);
        WriteFatalMessage(Category, *Message);
    }

    static void WriteMessage(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const TCHAR* Message);
    [[noreturn]] static void WriteFatalMessage(const FLogCategoryBase& Category, const TCHAR* Message);
};

#define CORE_LOG(CategoryName, VerbosityName, FormatText, ...)                                                         \
    do                                                                                                                 \
    {                                                                                                                  \
        static_assert(ELogVerbosity::VerbosityName != ELogVerbosity::NoLogging, "NoLogging is not a message level");   \
        if constexpr (ELogVerbosity::VerbosityName == ELogVerbosity::Fatal)                                            \
        {                                                                                                              \
            ::FLogDispatch::WriteFatal(CategoryName, FormatText __VA_OPT__(, ) __VA_ARGS__);                           \
        }                                                                                                              \
        else if constexpr (::FLogDispatch::IsCompiledIn(                                                               \
                               ELogVerbosity::VerbosityName,                                                           \
                               std::remove_cvref_t<decltype(CategoryName)>::CompileTimeVerbosity))                     \
        {                                                                                                              \
            if (UNLIKELY(!(CategoryName).IsSuppressed(ELogVerbosity::VerbosityName)))                                  \
            {                                                                                                          \
                ::FLogDispatch::Write(CategoryName, ELogVerbosity::VerbosityName,                                      \
                                      FormatText __VA_OPT__(, ) __VA_ARGS__);                                          \
            }                                                                                                          \
        }                                                                                                              \
    } while (0)

// The same decision as CORE_LOG, without logging.
#define CORE_LOG_ACTIVE(CategoryName, VerbosityName)                                                                   \
    (ELogVerbosity::VerbosityName == ELogVerbosity::Fatal ||                                                           \
     (::FLogDispatch::IsCompiledIn(ELogVerbosity::VerbosityName,                                                       \
                                   std::remove_cvref_t<decltype(CategoryName)>::CompileTimeVerbosity) &&               \
      !(CategoryName).IsSuppressed(ELogVerbosity::VerbosityName)))
