// TIsTriviallyRelocatable<T>::value: whether an object of T may move to another address as a copy of
// its bytes, the old bytes then dropped without running the destructor. Containers move such elements
// with one memcpy; a shared reference is one, so moving it touches neither its count nor the memory
// of what it refers to.
//
//   template <> struct TIsTriviallyRelocatable<FMyHandle> : std::true_type {};
#pragma once

#include <type_traits>

template <typename T> struct TIsTriviallyRelocatable : std::is_trivially_copyable<T>
{};
