// A named log category: the switch that decides which messages of one subsystem are written.
//
//   // Header:  DECLARE_LOG_CATEGORY_EXTERN(LogFoo, Log, VeryVerbose);
//   // Source:  DEFINE_LOG_CATEGORY(LogFoo);
//   // Or, for one source file only:  DEFINE_LOG_CATEGORY_STATIC(LogBar, Warning, All);
//   CORE_LOG(LogFoo, Verbose, TEXT("...")); // LogMacros.h
//
// The default verbosity is where the category starts; the compile-time maximum is a ceiling that
// CORE_LOG checks while compiling, so messages above it cost nothing and the current verbosity is
// clamped to it. A category registers itself with FLogCategoryRegistry when constructed and
// withdraws when destroyed, so categories in module libraries come and go with their library; a
// verbosity set by name before a category exists is applied when it registers.
// The current verbosity is atomic: any thread may read or set it.
#pragma once

#include "CoreTypes.h"
#include "Logging/LogVerbosity.h"
#include "Strings/Name.h"

#include <atomic>

class FLogCategoryBase
{
public:
    FLogCategoryBase(const TCHAR* CategoryName, ELogVerbosity::Type InDefaultVerbosity,
                     ELogVerbosity::Type InCompileTimeVerbosity);
    ~FLogCategoryBase();

    FLogCategoryBase(const FLogCategoryBase&) = delete;
    FLogCategoryBase& operator=(const FLogCategoryBase&) = delete;

    const FName& GetCategoryName() const { return CategoryFName; }
    ELogVerbosity::Type GetVerbosity() const
    {
        return static_cast<ELogVerbosity::Type>(Verbosity.load(std::memory_order_relaxed));
    }
    ELogVerbosity::Type GetDefaultVerbosity() const { return DefaultVerbosity; }
    ELogVerbosity::Type GetCompileTimeVerbosity() const { return CompileTimeVerbosity; }

    // Clamped to the compile-time maximum (and to VeryVerbose for out-of-range values).
    void SetVerbosity(ELogVerbosity::Type NewVerbosity);
    void ResetVerbosity() { SetVerbosity(DefaultVerbosity); }

    // True when a message of this verbosity is not written.
    FORCEINLINE bool IsSuppressed(ELogVerbosity::Type MessageVerbosity) const
    {
        return MessageVerbosity > Verbosity.load(std::memory_order_relaxed);
    }

private:
    std::atomic<uint8> Verbosity;
    const ELogVerbosity::Type DefaultVerbosity;
    const ELogVerbosity::Type CompileTimeVerbosity;
    const FName CategoryFName;
};

template <ELogVerbosity::Type InitialVerbosity, ELogVerbosity::Type CompileMax>
struct TLogCategory : public FLogCategoryBase
{
    static_assert(InitialVerbosity <= ELogVerbosity::VeryVerbose && CompileMax <= ELogVerbosity::VeryVerbose,
                  "log verbosities run from NoLogging to VeryVerbose");

    static constexpr ELogVerbosity::Type CompileTimeVerbosity = CompileMax;

    explicit TLogCategory(const TCHAR* CategoryName) : FLogCategoryBase(CategoryName, InitialVerbosity, CompileMax) {}
};

// Verbosities are bare enumerator names: DECLARE_LOG_CATEGORY_EXTERN(LogFoo, Log, VeryVerbose). Each
// macro ends its own declaration, so a semicolon after it is optional.
#define DECLARE_LOG_CATEGORY_EXTERN(CategoryName, DefaultVerbosityName, CompileTimeVerbosityName)                      \
    extern struct FLogCategory##CategoryName                                                                           \
        : public TLogCategory<ELogVerbosity::DefaultVerbosityName, ELogVerbosity::CompileTimeVerbosityName>            \
    {                                                                                                                  \
        FLogCategory##CategoryName() : TLogCategory(TEXT(#CategoryName)) {}                                            \
    } CategoryName;

#define DEFINE_LOG_CATEGORY(CategoryName) FLogCategory##CategoryName CategoryName;

#define DEFINE_LOG_CATEGORY_STATIC(CategoryName, DefaultVerbosityName, CompileTimeVerbosityName)                       \
    static struct FLogCategory##CategoryName                                                                           \
        : public TLogCategory<ELogVerbosity::DefaultVerbosityName, ELogVerbosity::CompileTimeVerbosityName>            \
    {                                                                                                                  \
        FLogCategory##CategoryName() : TLogCategory(TEXT(#CategoryName)) {}                                            \
    } CategoryName;
