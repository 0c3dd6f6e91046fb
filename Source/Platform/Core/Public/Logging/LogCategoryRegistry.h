// Every live log category, by name, so a verbosity can be set from a console line, a command-line
// switch or a config file by naming the category.
//
//   FLogCategoryRegistry::Get().SetVerbosity(FName(TEXT("LogPlayTimeLimit")), ELogVerbosity::Verbose);
//
// A setting by name is remembered: a category of that name that registers later (its module library
// is loaded, or loaded again) starts at the remembered verbosity instead of its default. Several
// categories may share a name (two libraries, or an old and a new load); a setting reaches all.
// Thread-safe. The registry exists from static initialisation on and is never destroyed.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "HAL/Mutex.h"
#include "Logging/LogVerbosity.h"
#include "Strings/Name.h"

class FLogCategoryBase;

class FLogCategoryRegistry
{
public:
    static FLogCategoryRegistry& Get();

    // Sets every live category of that name (clamped to each one's compile-time maximum) and remembers
    // the setting for categories yet to come. False when no category of that name is live now.
    bool SetVerbosity(const FName& Category, ELogVerbosity::Type Verbosity);
    // Drops the remembered setting; live categories keep their current verbosity. False when there
    // was none.
    bool ForgetVerbosity(const FName& Category);

    // The first live category of that name, or null. The pointer is valid only while the library
    // that holds the category stays loaded.
    FLogCategoryBase* Find(const FName& Category);

    // Live categories.
    int32 Num() const;

private:
    friend class FLogCategoryBase;
    union FStorage;
    static FStorage Storage;

    constexpr FLogCategoryRegistry() = default;
    void Register(FLogCategoryBase* Category);
    void Unregister(FLogCategoryBase* Category);

    struct FRememberedVerbosity
    {
        FName Category;
        ELogVerbosity::Type Verbosity;
    };

    mutable FMutex Mutex;
    TArray<FLogCategoryBase*> Categories GUARDED_BY(Mutex);
    TArray<FRememberedVerbosity> Remembered GUARDED_BY(Mutex);
};
