// Turns fuzzer bytes into UTF-16 text that every code unit can reach: ASCII bytes stay as they are (so
// the dictionary's words work), well-formed UTF-8 decodes as usual, a three-byte form may encode a lone
// surrogate (ED A0 80 is U+D800), and a byte that starts no valid sequence stands for itself (U+0080 to
// U+00FF). A 0 byte becomes a 0 code unit, so "NUL inside" reaches the code under test.
//
//   FFuzzText Text(Data, Size);
//   FParse::Command(Text.Begin(), ...);   // Text.Units() == Text.Num() + 1, the last one 0
//
// The buffer is exactly Num() + 1 code units from operator new[], so the sanitizer catches a read one
// past the terminator.
#pragma once

#include "CoreTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class FFuzzText
{
public:
    FFuzzText(const uint8_t* Data, size_t Size)
    {
        // Never more code units than bytes.
        std::unique_ptr<TCHAR[]> Scratch(new TCHAR[Size + 1]);
        int32 Count = 0;
        size_t Index = 0;
        while (Index < Size)
        {
            Index += DecodeOne(Data + Index, Size - Index, Scratch.get(), Count);
        }
        Units.reset(new TCHAR[size_t(Count) + 1]);
        for (int32 Unit = 0; Unit < Count; ++Unit)
        {
            Units[Unit] = Scratch[Unit];
        }
        Units[Count] = 0;
        Length = Count;
    }

    // All code units, embedded zeros included.
    int32 Num() const { return Length; }
    const TCHAR* Get() const { return Units.get(); }
    // The code units up to the first 0: what a function taking terminated text sees.
    int32 TerminatedLength() const
    {
        int32 Count = 0;
        while (Units[Count] != 0)
        {
            ++Count;
        }
        return Count;
    }

private:
    static size_t DecodeOne(const uint8_t* Bytes, size_t Available, TCHAR* Out, int32& Count)
    {
        const uint8_t Lead = Bytes[0];
        auto IsTrail = [&](size_t At) { return At < Available && (Bytes[At] & 0xC0) == 0x80; };
        if (Lead >= 0xC2 && Lead <= 0xDF && IsTrail(1))
        {
            Out[Count++] = TCHAR(((Lead & 0x1F) << 6) | (Bytes[1] & 0x3F));
            return 2;
        }
        if (Lead >= 0xE0 && Lead <= 0xEF && IsTrail(1) && IsTrail(2))
        {
            const uint32_t Code = ((Lead & 0x0F) << 12) | ((Bytes[1] & 0x3F) << 6) | (Bytes[2] & 0x3F);
            if (Code >= 0x800)
            {
                Out[Count++] = TCHAR(Code);
                return 3;
            }
        }
        if (Lead >= 0xF0 && Lead <= 0xF4 && IsTrail(1) && IsTrail(2) && IsTrail(3))
        {
            const uint32_t Code =
                ((Lead & 0x07) << 18) | ((Bytes[1] & 0x3F) << 12) | ((Bytes[2] & 0x3F) << 6) | (Bytes[3] & 0x3F);
            if (Code >= 0x10000 && Code <= 0x10FFFF)
            {
                Out[Count++] = TCHAR(0xD800 + ((Code - 0x10000) >> 10));
                Out[Count++] = TCHAR(0xDC00 + ((Code - 0x10000) & 0x3FF));
                return 4;
            }
        }
        Out[Count++] = TCHAR(Lead);
        return 1;
    }

    std::unique_ptr<TCHAR[]> Units;
    int32 Length = 0;
};
