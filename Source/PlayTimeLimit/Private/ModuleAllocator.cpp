// Every global allocation and release operator of the library, routed to FMemory. The version script
// keeps these symbols local, so they serve this library's own allocations and never replace the
// allocator of the process that loads it.
#include "HAL/Memory.h"

#include <new>

namespace
{
// Takes every request of the operators below to FMemory::Malloc, with the alignment their overload
// names, while each release form hands its pointer alone to FMemory::Free. Allocation and release
// therefore have to stay paired on FMemory: changing one side alone would free blocks through an
// allocator that did not make them.
void* AllocateForModule(std::size_t Size, std::size_t Alignment)
{
    // operator new must give a distinct, non-null pointer even for zero bytes, so a Size of 0 asks
    // for 1.
    return FMemory::Malloc(Size ? Size : 1, Alignment);
}
} // namespace

void* operator new(std::size_t Size)
{
    return AllocateForModule(Size, FMemory::DefaultAlignment);
}
void* operator new[](std::size_t Size)
{
    return AllocateForModule(Size, FMemory::DefaultAlignment);
}
// The nothrow tag only selects the overload; the request takes the same path as the plain form.
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept
{
    return AllocateForModule(Size, FMemory::DefaultAlignment);
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept
{
    return AllocateForModule(Size, FMemory::DefaultAlignment);
}
void* operator new(std::size_t Size, std::align_val_t Alignment)
{
    // Used for over-aligned types: alignas(64) arrives here as 64 and replaces DefaultAlignment.
    return AllocateForModule(Size, static_cast<std::size_t>(Alignment));
}
void* operator new[](std::size_t Size, std::align_val_t Alignment)
{
    return AllocateForModule(Size, static_cast<std::size_t>(Alignment));
}
void* operator new(std::size_t Size, std::align_val_t Alignment, const std::nothrow_t&) noexcept
{
    return AllocateForModule(Size, static_cast<std::size_t>(Alignment));
}
void* operator new[](std::size_t Size, std::align_val_t Alignment, const std::nothrow_t&) noexcept
{
    return AllocateForModule(Size, static_cast<std::size_t>(Alignment));
}

void operator delete(void* Pointer) noexcept
{
    FMemory::Free(Pointer);
}
void operator delete[](void* Pointer) noexcept
{
    FMemory::Free(Pointer);
}
// The size is left unused: after a zero-byte request it would say 0 for a block of 1.
void operator delete(void* Pointer, std::size_t) noexcept
{
    FMemory::Free(Pointer);
}
void operator delete[](void* Pointer, std::size_t) noexcept
{
    FMemory::Free(Pointer);
}
// The language calls this form when a constructor throws inside new (std::nothrow).
void operator delete(void* Pointer, const std::nothrow_t&) noexcept
{
    FMemory::Free(Pointer);
}
void operator delete[](void* Pointer, const std::nothrow_t&) noexcept
{
    FMemory::Free(Pointer);
}
void operator delete(void* Pointer, std::align_val_t) noexcept
{
    // Free needs no alignment, so over-aligned blocks go back the same way as others.
    FMemory::Free(Pointer);
}
void operator delete[](void* Pointer, std::align_val_t) noexcept
{
    FMemory::Free(Pointer);
}
void operator delete(void* Pointer, std::size_t, std::align_val_t) noexcept
{
    FMemory::Free(Pointer);
}
void operator delete[](void* Pointer, std::size_t, std::align_val_t) noexcept
{
    FMemory::Free(Pointer);
}
// Matches the aligned nothrow new, again for a constructor that throws.
void operator delete(void* Pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    FMemory::Free(Pointer);
}
void operator delete[](void* Pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    FMemory::Free(Pointer);
}
