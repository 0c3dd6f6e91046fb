#include "Delegates/DelegateHandle.h"

#include <atomic>

namespace
{
// Starts at 1: 0 is the id of a handle that names nothing.
std::atomic<uint64> GNextDelegateHandleId{1};
} // namespace

uint64 FDelegateHandle::GenerateNewId()
{
    return GNextDelegateHandleId.fetch_add(1, std::memory_order_relaxed);
}
