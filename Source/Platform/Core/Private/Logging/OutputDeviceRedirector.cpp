/*
 * Fans each log message and flush out to the registered devices. One recursive lock covers the
 * device list and the whole walk over it, so a device may log, add or remove devices from inside
 * its own callback. While a walk runs, removal only clears the slot, and the outermost walk drops
 * the cleared slots when it ends. Devices are not owned here, so they must be removed before they
 * are destroyed.
 */
#include "Logging/OutputDeviceRedirector.h"

namespace
{
// Its address tells threads apart for the recursive lock.
thread_local char ThreadTag;

// Constant-initialised and never destroyed: code that logs from static constructors or destructors
// of any library finds GLog alive.
union FRedirectorStorage
{
    constexpr FRedirectorStorage() : Redirector() {}
    ~FRedirectorStorage() {}
    FOutputDeviceRedirector Redirector;
};
constinit FRedirectorStorage RedirectorStorage;
} // namespace

constinit FOutputDeviceRedirector* GLog = &RedirectorStorage.Redirector;

class SCOPED_CAPABILITY FOutputDeviceRedirector::FScopedLock
{
public:
    explicit FScopedLock(FRecursiveLock& InLock) ACQUIRE(InLock) : Lock(InLock) { Lock.Lock(); }
    ~FScopedLock() RELEASE() { Lock.Unlock(); }
    FScopedLock(const FScopedLock&) = delete;
    FScopedLock& operator=(const FScopedLock&) = delete;

private:
    FRecursiveLock& Lock;
};

void FOutputDeviceRedirector::FRecursiveLock::Lock()
{
    const void* const Self = &ThreadTag;
    // Only this thread ever stores its own tag, so seeing it means this thread holds the mutex.
    if (OwnerThread.load(std::memory_order_relaxed) == Self)
    {
        ++Depth;
        return;
    }
    Mutex.lock();
    OwnerThread.store(Self, std::memory_order_relaxed);
    Depth = 1;
}

void FOutputDeviceRedirector::FRecursiveLock::Unlock()
{
    if (--Depth == 0)
    {
        // The tag is cleared while the mutex is still held; after the unlock this store could wipe
        // out the tag of the next owner.
        OwnerThread.store(nullptr, std::memory_order_relaxed);
        Mutex.unlock();
    }
}

template <typename FunctionType> void FOutputDeviceRedirector::ForEachDevice(FunctionType&& Function)
{
    ++DispatchDepth;
    // Devices added during the walk sit past Count and wait for the next message.
    const int32 Count = Devices.Num();
    for (int32 Index = 0; Index < Count; ++Index)
    {
        if (FOutputDevice* const Device = Devices[Index])
        {
            Function(*Device);
        }
    }
    // Only the outermost walk compacts: shifting entries under an outer walk would make it skip
    // devices or index past the end.
    if (--DispatchDepth == 0 && bHasClearedSlots)
    {
        bHasClearedSlots = false;
        Devices.RemoveAll([](FOutputDevice* Device) { return Device == nullptr; });
    }
}

void FOutputDeviceRedirector::AddOutputDevice(FOutputDevice* Device)
{
    if (!Device || Device == this)
    {
        return;
    }
    const FScopedLock Guard(DeviceLock);
    if (!Devices.Contains(Device))
    {
        Devices.Add(Device);
    }
}

void FOutputDeviceRedirector::RemoveOutputDevice(FOutputDevice* Device)
{
    if (!Device)
    {
        return;
    }
    const FScopedLock Guard(DeviceLock);
    const int32 Index = Devices.Find(Device);
    if (Index == INDEX_NONE)
    {
        return;
    }
    // With devices [First, Second, Third] and the walk at index 0, erasing First would shift
    // Second to 0, and the walk would go on to Third at index 1. A null slot keeps the positions.
    if (DispatchDepth > 0)
    {
        Devices[Index] = nullptr;
        bHasClearedSlots = true;
    }
    else
    {
        Devices.RemoveAt(Index);
    }
}

bool FOutputDeviceRedirector::IsRedirectingTo(FOutputDevice* Device) const
{
    // Cleared slots hold null during a walk, so Contains could otherwise report a null device as
    // registered.
    if (!Device)
    {
        return false;
    }
    const FScopedLock Guard(DeviceLock);
    return Devices.Contains(Device);
}

bool FOutputDeviceRedirector::HasOutputDevices() const
{
    const FScopedLock Guard(DeviceLock);
    for (const FOutputDevice* Device : Devices)
    {
        if (Device)
        {
            return true;
        }
    }
    return false;
}

void FOutputDeviceRedirector::Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category)
{
    const FScopedLock Guard(DeviceLock);
    // A device that logs from its own Serialize comes back here on the same thread; the limit
    // drops the message and ends the recursion.
    if (DispatchDepth >= MaxNestedDispatch)
    {
        return;
    }
    const TCHAR* const SafeText = Text ? Text : TEXT("");
    ForEachDevice([&](FOutputDevice& Device) { Device.Serialize(SafeText, Verbosity, Category); });
}

void FOutputDeviceRedirector::Flush()
{
    const FScopedLock Guard(DeviceLock);
    if (DispatchDepth >= MaxNestedDispatch)
    {
        return;
    }
    ForEachDevice([](FOutputDevice& Device) { Device.Flush(); });
}
