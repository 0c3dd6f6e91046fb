// What the differential tests and the differential fuzz target share: where a generated case gets its
// choices (a seeded engine in the tests, the input's bytes in the fuzzer) and how many cases a test runs.
//
//   FSeededChoices Choices;                         // always the same seed
//   const uint64 Digit = Choices.Below(10);
//   for (int32 Index = 0; Index < CaseCount(200000); ++Index) ...
#pragma once

#include "CoreTypes.h"

#include <cstddef>
#include <random>
#include <string>

// Debug builds (the sanitizer presets among them) run these routines many times slower; they get a
// tenth of the cases, which still meets every generated shape many times over.
inline int32 CaseCount(int32 ReleaseCount)
{
#ifdef NDEBUG
    return ReleaseCount;
#else
    return ReleaseCount / 10;
#endif
}

class FSeededChoices
{
public:
    uint64 Below(uint64 Bound) { return Bound == 0 ? 0 : Engine() % Bound; }
    uint64 Bits() { return Engine(); }

private:
    std::mt19937_64 Engine{20261231};
};

// Choices read from fuzzer input; once the bytes run out every choice is 0.
class FByteChoices
{
public:
    FByteChoices(const uint8_t* Data, size_t Size) : Data(Data), Size(Size) {}

    // Reads as few bytes as Bound needs, so short inputs still make many choices.
    uint64 Below(uint64 Bound)
    {
        uint64 Value = 0;
        for (uint64 Range = 1; Range != 0 && Range < Bound; Range <<= 8)
        {
            Value = (Value << 8) | (Position < Size ? Data[Position++] : 0);
        }
        return Bound == 0 ? 0 : Value % Bound;
    }
    uint64 Bits()
    {
        uint64 Value = 0;
        for (int32 Index = 0; Index < 8; ++Index)
        {
            Value = (Value << 8) | (Position < Size ? Data[Position++] : 0);
        }
        return Value;
    }
    bool IsEmpty() const { return Position >= Size; }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Position = 0;
};

// Each byte as the code unit of the same value, the way the references' narrow output is compared with
// UTF-16 text.
inline std::u16string WidenBytes(const std::string& Bytes)
{
    std::u16string Wide;
    for (const char Byte : Bytes)
    {
        Wide += static_cast<char16_t>(static_cast<unsigned char>(Byte));
    }
    return Wide;
}
