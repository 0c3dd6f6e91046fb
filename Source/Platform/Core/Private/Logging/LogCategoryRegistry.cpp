/*
 * Tracks live log categories and, separately, the verbosities requested by name, even for names
 * that no category has yet. SetVerbosity records a request and applies it to matching live
 * categories; Register applies it to those that arrive later. One mutex covers both lists, so a
 * category registering during a request is either found by the loop or finds the remembered entry.
 */
#include "Logging/LogCategoryRegistry.h"

#include "Logging/LogCategory.h"

// Constant-initialised and never destroyed, so categories constructed or destroyed in any order
// during static initialisation and exit always find it.
union FLogCategoryRegistry::FStorage
{
    // A union leaves its member's lifetime to its own constructor and destructor: this one starts
    // Registry, and the empty destructor below never ends it.
    constexpr FStorage() : Registry() {}
    ~FStorage() {}
    FLogCategoryRegistry Registry;
};

constinit FLogCategoryRegistry::FStorage FLogCategoryRegistry::Storage;

FLogCategoryRegistry& FLogCategoryRegistry::Get()
{
    return Storage.Registry;
}

// Returns false when no live category has the name, though the request is still remembered.
bool FLogCategoryRegistry::SetVerbosity(const FName& Category, ELogVerbosity::Type Verbosity)
{
    const FScopedLock Lock(Mutex);
    const int32 Index =
        Remembered.IndexOfByPredicate([&](const FRememberedVerbosity& Entry) { return Entry.Category == Category; });
    if (Index == INDEX_NONE)
    {
        Remembered.Add(FRememberedVerbosity{Category, Verbosity});
    }
    else
    {
        Remembered[Index].Verbosity = Verbosity;
    }

    bool bFound = false;
    for (FLogCategoryBase* Live : Categories)
    {
        if (Live->GetCategoryName() == Category)
        {
            Live->SetVerbosity(Verbosity);
            bFound = true;
        }
    }
    return bFound;
}

// Live categories keep their present level; only those registered afterwards start from their
// default.
bool FLogCategoryRegistry::ForgetVerbosity(const FName& Category)
{
    const FScopedLock Lock(Mutex);
    return Remembered.RemoveAll([&](const FRememberedVerbosity& Entry) { return Entry.Category == Category; }) > 0;
}

// The lock ends on return, so the pointer is good only while its category lives.
FLogCategoryBase* FLogCategoryRegistry::Find(const FName& Category)
{
    const FScopedLock Lock(Mutex);
    for (FLogCategoryBase* Live : Categories)
    {
        if (Live->GetCategoryName() == Category)
        {
            return Live;
        }
    }
    return nullptr;
}

int32 FLogCategoryRegistry::Num() const
{
    const FScopedLock Lock(Mutex);
    return Categories.Num();
}

void FLogCategoryRegistry::Register(FLogCategoryBase* Category)
{
    const FScopedLock Lock(Mutex);
    Categories.Add(Category);
    for (const FRememberedVerbosity& Entry : Remembered)
    {
        if (Entry.Category == Category->GetCategoryName())
        {
            Category->SetVerbosity(Entry.Verbosity);
            // SetVerbosity keeps one entry per name, so no other can match.
            break;
        }
    }
}

void FLogCategoryRegistry::Unregister(FLogCategoryBase* Category)
{
    const FScopedLock Lock(Mutex);
    const int32 Index = Categories.Find(Category);
    if (Index != INDEX_NONE)
    {
        Categories.RemoveAtSwap(Index);
    }
}
