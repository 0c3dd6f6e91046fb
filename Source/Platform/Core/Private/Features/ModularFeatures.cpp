/*
 * Keeps one process-wide list of feature implementations, each published under a type name, and
 * answers counts and lookups by scanning it in publication order. Changes and scans hold the
 * registry's mutex, but only until they return, so a count or pointer may be outdated by the time
 * the caller uses it. The list holds bare pointers and deletes none of them, so a publisher must
 * withdraw an implementation before destroying it.
 */
#include "Features/ModularFeatures.h"

#include "Containers/Array.h"
#include "HAL/Mutex.h"
#include "Misc/AssertionMacros.h"
#include "Strings/Name.h"
#include "Strings/String.h"

#include <new>

namespace
{
struct FPublication
{
    FName Type;
    IModularFeature* Implementation = nullptr;
};

// Publications in the order they were made.
struct FFeatureRegistry
{
    FMutex Mutex;
    TArray<FPublication> Publications GUARDED_BY(Mutex);
};

// Never destroyed: a library may withdraw its feature from a static destructor after this file's
// statics would be gone.
FFeatureRegistry& GetRegistry()
{
    alignas(FFeatureRegistry) static unsigned char Storage[sizeof(FFeatureRegistry)];
    static FFeatureRegistry* const Registry = ::new (Storage) FFeatureRegistry();
    return *Registry;
}
} // namespace

IModularFeatures& IModularFeatures::Get()
{
    // Placed in static storage with no destructor call, so the instance stays usable from static
    // destructors.
    alignas(IModularFeatures) static unsigned char Storage[sizeof(IModularFeatures)];
    static IModularFeatures* const Instance = ::new (Storage) IModularFeatures();
    return *Instance;
}

void IModularFeatures::RegisterModularFeature(const FName& Type, IModularFeature* Implementation)
{
    checkf(Implementation != nullptr, "RegisterModularFeature: null implementation for feature '%s'",
           Type.ToString().ToUtf8().Get());
    FFeatureRegistry& Registry = GetRegistry();
    const FScopedLock Lock(Registry.Mutex);
    // Duplicates are not merged: a pair published twice is counted twice and needs two
    // withdrawals.
    Registry.Publications.Add(FPublication{Type, Implementation});
}

// Removes the oldest entry matching both type and pointer; a pair that is not published is
// ignored.
void IModularFeatures::UnregisterModularFeature(const FName& Type, IModularFeature* Implementation)
{
    FFeatureRegistry& Registry = GetRegistry();
    const FScopedLock Lock(Registry.Mutex);
    const int32 Index = Registry.Publications.IndexOfByPredicate([&](const FPublication& Publication) {
        return Publication.Type == Type && Publication.Implementation == Implementation;
    });
    if (Index != INDEX_NONE)
    {
        Registry.Publications.RemoveAt(Index);
    }
}

int32 IModularFeatures::GetModularFeatureImplementationCount(const FName& Type) const
{
    FFeatureRegistry& Registry = GetRegistry();
    const FScopedLock Lock(Registry.Mutex);
    int32 Count = 0;
    for (const FPublication& Publication : Registry.Publications)
    {
        Count += Publication.Type == Type ? 1 : 0;
    }
    return Count;
}

bool IModularFeatures::IsModularFeatureAvailable(const FName& Type) const
{
    return GetModularFeatureImplementation(Type, 0) != nullptr;
}

IModularFeature* IModularFeatures::GetModularFeatureImplementation(const FName& Type, int32 Index) const
{
    FFeatureRegistry& Registry = GetRegistry();
    const FScopedLock Lock(Registry.Mutex);
    for (const FPublication& Publication : Registry.Publications)
    {
        // Index drops only on a type match, because the type is tested first. With publications A,
        // B, A and Index 1, the first A lowers it to 0, B leaves it alone and the second A is
        // returned. An index past the last match ends in nullptr.
        if (Publication.Type == Type && Index-- == 0)
        {
            return Publication.Implementation;
        }
    }
    return nullptr;
}

IModularFeature& IModularFeatures::GetFirstImplementationChecked(const FName& Type) const
{
    IModularFeature* const Implementation = GetModularFeatureImplementation(Type, 0);
    checkf(Implementation != nullptr,
           "GetModularFeature: nothing is published as feature '%s'; test IsModularFeatureAvailable first",
           Type.ToString().ToUtf8().Get());
    return *Implementation;
}
