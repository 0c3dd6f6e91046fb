/*
 * Keeps a log category's current verbosity within its compile-time ceiling and enters the category
 * in the registry for as long as it lives.
 */
#include "Logging/LogCategory.h"

#include "Logging/LogCategoryRegistry.h"

namespace
{
ELogVerbosity::Type Clamp(ELogVerbosity::Type Wanted, ELogVerbosity::Type Ceiling)
{
    const ELogVerbosity::Type Limit = Ceiling < ELogVerbosity::VeryVerbose ? Ceiling : ELogVerbosity::VeryVerbose;
    return Wanted < Limit ? Wanted : Limit;
}
} // namespace

FLogCategoryBase::FLogCategoryBase(const TCHAR* CategoryName, ELogVerbosity::Type InDefaultVerbosity,
                                   ELogVerbosity::Type InCompileTimeVerbosity)
    : Verbosity(Clamp(InDefaultVerbosity, InCompileTimeVerbosity)), DefaultVerbosity(InDefaultVerbosity),
      CompileTimeVerbosity(InCompileTimeVerbosity), CategoryFName(CategoryName)
{
    // Must come after the fields are set: Register reads the name and may call SetVerbosity,
    // replacing the default with a remembered level.
    FLogCategoryRegistry::Get().Register(this);
}

FLogCategoryBase::~FLogCategoryBase()
{
    FLogCategoryRegistry::Get().Unregister(this);
}

void FLogCategoryBase::SetVerbosity(ELogVerbosity::Type NewVerbosity)
{
    Verbosity.store(Clamp(NewVerbosity, CompileTimeVerbosity), std::memory_order_relaxed);
}
