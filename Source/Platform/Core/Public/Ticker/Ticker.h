// FTSTicker: calls registered delegates from the frame loop, every frame or at most once per delay.
//
//   FTSTicker::FDelegateHandle Handle = FTSTicker::GetCoreTicker().AddTicker(
//       FTickerDelegate::CreateLambda([](float DeltaTime) { return true; }), 1.0f);  // about once a second
//   ...
//   FTSTicker::RemoveTicker(Handle);
//
// The host drives the core ticker with Tick(DeltaTime) once per frame. A callback answers true to stay
// registered, false to be removed. Game thread only: nothing here takes a lock, and registrations,
// removals and Tick must all come from the thread that drives the ticker.
//
// Re-entrancy: a callback may add entries (they first run on the next Tick), remove itself or any other
// entry (a removed entry that has not run yet this Tick is not called), and the removal of an entry
// may destroy objects whose destructors add or remove entries. Tick itself must not be re-entered.
// A Tick that neither adds nor removes anything allocates nothing.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Delegates/Delegate.h"
#include "Templates/SharedPointer.h"

// Gets the frame time in seconds; answers whether to stay registered.
using FTickerDelegate = TDelegate<bool(float)>;

class FTSTicker
{
public:
    // One registration. The ticker owns it; handles only observe it.
    struct FElement
    {
        FTickerDelegate Delegate;
        double FireTime = 0.0; // on the ticker's own clock, the sum of every DeltaTime given to Tick
        float DelayTime = 0.0f;
        FTSTicker* Owner = nullptr; // null once removed
    };

    // Weak: holding a handle keeps nothing alive, and a handle to a removed entry is harmless.
    using FDelegateHandle = TWeakPtr<FElement>;

    // The one ticker the host drives every frame. Never destroyed, so registrations that outlive the
    // frame loop are not called back during static destruction; modules remove theirs at shut-down.
    static FTSTicker& GetCoreTicker();

    FTSTicker() = default;
    // Releases every entry without calling it.
    ~FTSTicker();
    FTSTicker(const FTSTicker&) = delete;
    FTSTicker& operator=(const FTSTicker&) = delete;

    // The delegate must be bound. It is first called on the first Tick at or after InDelay seconds from
    // now (every Tick when InDelay is 0), then at most once per InDelay seconds of ticker time.
    FDelegateHandle AddTicker(const FTickerDelegate& InDelegate, float InDelay = 0.0f);

    // Ends the calls to the entry. Empty and stale handles are ignored.
    static void RemoveTicker(FDelegateHandle Handle);

    // Advances the ticker's clock by DeltaTime and calls each entry that is due, in the order they were
    // added, with DeltaTime.
    void Tick(float DeltaTime);

    // Entries registered and not removed.
    int32 GetNumTickers() const { return NumLive; }

private:
    void Remove(FElement& Element);
    // Drops removed entries from the array; deferred while a Tick or another sweep walks it.
    void SweepRemoved();

    // In the order added; removed entries stay (with a null Owner) until the next sweep.
    TArray<TSharedPtr<FElement>> Elements;
    double CurrentTime = 0.0;
    int32 NumLive = 0;
    int32 NumRemovedInArray = 0;
    bool bTicking = false;
    bool bSweeping = false;
};
