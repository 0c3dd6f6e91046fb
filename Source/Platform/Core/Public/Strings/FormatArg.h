// One argument of FString::Printf, captured with its kind so the formatter never reads an argument
// as a type it is not: a "%s" given a number, or a format asking for more arguments than it got,
// gives visible text instead of undefined behaviour.
//
// Only arithmetic types, enums and pointers can be captured; anything else (an FString by value,
// a struct) is a compile error. "%s" takes `const TCHAR*` (or `const char*` holding ASCII).
#pragma once

#include "CoreTypes.h"

#include <type_traits>

template <typename T>
inline constexpr bool TIsFormatArg =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> || std::is_null_pointer_v<T>;

struct FFormatArg
{
    enum class EKind : uint8
    {
        Signed,
        Unsigned,
        Double,
        WideText,   // const TCHAR*
        NarrowText, // const char*, ASCII expected
        Pointer,
    };

    EKind Kind = EKind::Signed;
    uint8 Bits = 32; // width of the original integer type, for the C promotion rules of %u and %x
    union
    {
        int64 SignedValue = 0;
        uint64 UnsignedValue;
        double DoubleValue;
        const TCHAR* WideText;
        const char* NarrowText;
        const void* PointerValue;
    };

    template <typename T> FFormatArg(T Value)
    {
        static_assert(TIsFormatArg<T>, "Printf arguments must be numbers, enums or pointers; pass *String for %s");
        if constexpr (std::is_enum_v<T>)
        {
            *this = FFormatArg(static_cast<std::underlying_type_t<T>>(Value));
        }
        else if constexpr (std::is_same_v<T, bool>)
        {
            Kind = EKind::Unsigned;
            UnsignedValue = Value ? 1 : 0;
        }
        else if constexpr (std::is_integral_v<T>)
        {
            Bits = static_cast<uint8>(sizeof(T) * 8);
            if constexpr (std::is_signed_v<T>)
            {
                Kind = EKind::Signed;
                SignedValue = static_cast<int64>(Value);
            }
            else
            {
                Kind = EKind::Unsigned;
                UnsignedValue = static_cast<uint64>(Value);
            }
        }
        else if constexpr (std::is_floating_point_v<T>)
        {
            Kind = EKind::Double;
            DoubleValue = static_cast<double>(Value);
        }
        else if constexpr (std::is_null_pointer_v<T>)
        {
            Kind = EKind::Pointer;
            PointerValue = nullptr;
        }
        else
        {
            using FPointee = std::remove_cv_t<std::remove_pointer_t<T>>;
            if constexpr (std::is_same_v<FPointee, TCHAR>)
            {
                Kind = EKind::WideText;
                WideText = Value;
            }
            else if constexpr (std::is_same_v<FPointee, char> || std::is_same_v<FPointee, char8_t>)
            {
                Kind = EKind::NarrowText;
                NarrowText = reinterpret_cast<const char*>(Value);
            }
            else if constexpr (std::is_function_v<FPointee>)
            {
                Kind = EKind::Pointer;
                PointerValue = reinterpret_cast<const void*>(Value);
            }
            else
            {
                Kind = EKind::Pointer;
                PointerValue = const_cast<const void*>(static_cast<const volatile void*>(Value));
            }
        }
    }
};
