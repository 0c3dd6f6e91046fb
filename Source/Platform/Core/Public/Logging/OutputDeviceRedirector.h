// GLog: the one place log messages go. It hands every message to each output device added to it.
//
//   FOutputDeviceTerminal Terminal;
//   GLog->AddOutputDevice(&Terminal);
//   ...
//   GLog->RemoveOutputDevice(&Terminal); // before Terminal dies
//
// GLog is usable from static initialisation on and is never destroyed, so logging works before
// main and during exit. It starts without devices: until one is added, messages go nowhere
// (a fatal message still reaches stderr).
//
// Thread-safe: any thread may log, add or remove. Devices are called one message at a time under a
// lock, so a device needs no lock of its own for what GLog gives it, and once RemoveOutputDevice
// returns on another thread, the device is no longer being called. From inside its Serialize or
// Flush a device may log, add devices or remove devices, itself included, and may even destroy
// itself after removing itself. A device added during a message gets the next one. A device must not
// wait inside Serialize for another thread that logs: that thread waits for the lock.
// Nested logging from inside devices is cut off a few levels deep so a device that logs about every
// message cannot recurse forever. Delivering a message allocates nothing.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "HAL/ThreadSafety.h"
#include "Logging/OutputDevice.h"

#include <atomic>
#include <mutex>

class FOutputDeviceRedirector final : public FOutputDevice
{
public:
    constexpr FOutputDeviceRedirector() = default;

    // Null and devices already present are ignored.
    void AddOutputDevice(FOutputDevice* Device);
    // A device not present is ignored.
    void RemoveOutputDevice(FOutputDevice* Device);
    bool IsRedirectingTo(FOutputDevice* Device) const;
    bool HasOutputDevices() const;

    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override;
    void Flush() override;

    // How deep logging from inside a device may nest before messages are dropped.
    static constexpr int32 MaxNestedDispatch = 4;

private:
    // Recursive by hand: std::recursive_mutex cannot be constant-initialised, and GLog must exist
    // before any constructor runs.
    class CAPABILITY("mutex") FRecursiveLock
    {
    public:
        constexpr FRecursiveLock() = default;
        void Lock() ACQUIRE();
        void Unlock() RELEASE();

    private:
        std::mutex Mutex;
        std::atomic<const void*> OwnerThread{nullptr};
        int32 Depth = 0;
    };
    class FScopedLock;

    // Walks devices by index; removals during a walk only clear slots, which are compacted once the
    // outermost walk ends, so no walk skips or repeats a device.
    template <typename FunctionType> void ForEachDevice(FunctionType&& Function) REQUIRES(DeviceLock);

    mutable FRecursiveLock DeviceLock;
    TArray<FOutputDevice*> Devices GUARDED_BY(DeviceLock);
    int32 DispatchDepth GUARDED_BY(DeviceLock) = 0;
    bool bHasClearedSlots GUARDED_BY(DeviceLock) = false;
};

extern FOutputDeviceRedirector* GLog;
