// IModularFeatures: the process-wide registry through which one library publishes an object under a
// name and another finds it without linking to it. The registry does not own what is published.
//
//   IModularFeatures::Get().RegisterModularFeature(FeatureName, &Service);   // publisher, at start-up
//   if (IModularFeatures::Get().IsModularFeatureAvailable(FeatureName))
//   {
//       FMyService& Found = IModularFeatures::Get().GetModularFeature<FMyService>(FeatureName);
//   }
//   IModularFeatures::Get().UnregisterModularFeature(FeatureName, &Service); // before Service dies
//
// Every call is thread-safe (one mutex; not meant for hot paths). A publisher withdraws its object
// before destroying it; a pointer obtained earlier is the caller's to stop using by then.
#pragma once

#include "CoreTypes.h"

#include <type_traits>

class FName;

// Base of everything that can be published; the registry only stores and hands back the pointer.
class IModularFeature
{
public:
    virtual ~IModularFeature() = default;
};

class IModularFeatures
{
public:
    // Lives in PlatformCore for the whole process, so every library sees the same registry; usable
    // from static initialisation on and never destroyed.
    static IModularFeatures& Get();

    // Adds one publication of Implementation (not null) under Type. Publishing the same object twice
    // counts twice and needs two withdrawals.
    void RegisterModularFeature(const FName& Type, IModularFeature* Implementation);
    // Withdraws one publication of Implementation under Type; does nothing when there is none.
    void UnregisterModularFeature(const FName& Type, IModularFeature* Implementation);

    int32 GetModularFeatureImplementationCount(const FName& Type) const;
    bool IsModularFeatureAvailable(const FName& Type) const;
    // The Index-th publication under Type, in publication order; null when Index is out of range
    // (another thread may have withdrawn one since the count was read).
    IModularFeature* GetModularFeatureImplementation(const FName& Type, int32 Index) const;

    // The first publication under Type as a T. Nothing published under Type is a contract violation:
    // test IsModularFeatureAvailable first when absence is possible.
    template <typename T> T& GetModularFeature(const FName& Type) const
    {
        static_assert(std::is_base_of_v<IModularFeature, T>,
                      "GetModularFeature<T> needs T derived from IModularFeature");
        return static_cast<T&>(GetFirstImplementationChecked(Type));
    }

private:
    IModularFeatures() = default;
    IModularFeatures(const IModularFeatures&) = delete;
    IModularFeatures& operator=(const IModularFeatures&) = delete;

    IModularFeature& GetFirstImplementationChecked(const FName& Type) const;
};
