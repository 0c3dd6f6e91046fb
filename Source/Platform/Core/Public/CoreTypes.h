// Fixed-width integer names, the UTF-16 character type and the TEXT literal macro that every
// header of the platform and the module uses.
#pragma once

// The public headers reach this one before any C++20 code. A game that compiles them as C++17 gets this
// one error, not pages about char8_t and requires: the missing include stops the compiler, which #error
// alone does not. The CMake targets PlayTimeLimit::* ask for C++20 themselves.
#if __cplusplus < 202002L
#error "PlayTimeLimit's headers need C++20: compile with -std=c++20 (or link the CMake target PlayTimeLimit::...)"
#include <PlayTimeLimit-needs-C++20>
#endif

#include <cstddef>
#include <cstdint>

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using SIZE_T = std::size_t;
using UTF8CHAR = char8_t;

// Engine text is UTF-16 on every platform.
using TCHAR = char16_t;
#define PTL_TEXT_PASTE(x) u##x
#define TEXT(x) PTL_TEXT_PASTE(x)

#define FORCEINLINE inline __attribute__((always_inline))
#define FORCENOINLINE __attribute__((noinline))
#define LIKELY(x) __builtin_expect(!!(x), 1)
#define UNLIKELY(x) __builtin_expect(!!(x), 0)

// The platform libraries export everything; module libraries are built hidden and export only what
// they mark with their own macro.
#define DLLEXPORT __attribute__((visibility("default")))

// "Not found" for every index-returning search.
inline constexpr int32 INDEX_NONE = -1;
