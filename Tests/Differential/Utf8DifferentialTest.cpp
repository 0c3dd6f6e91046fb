/*
 * Checks FString::FromUtf8 against a table of expected decodings, and ToUtf8 by encoding the
 * well-formed results back. ExpandRuns unfolds the table's runs into a map from bytes to units.
 * The test decodes every entry, then uses the one-byte entries to build what unlisted inputs must
 * give. Both stages share one mismatch count and stop decoding at ten.
 */
#include "Differential/Utf8DecodeTable.h"

#include "Strings/String.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{
std::string Hex(const std::string& Bytes)
{
    std::string Out;
    for (const char Byte : Bytes)
    {
        char Digits[4];
        // Without the cast to unsigned char a byte such as 0xE2 could be sign-extended and print
        // as FFFFFFE2. Two digits, the blank and the terminator fill the array.
        std::snprintf(Digits, sizeof(Digits), "%02X ", unsigned(static_cast<unsigned char>(Byte)));
        Out += Digits;
    }
    return Out;
}

std::u16string Decode(const std::string& Bytes)
{
    const FString Text = FString::FromUtf8(Bytes.data(), static_cast<int32>(Bytes.size()));
    return std::u16string(*Text, size_t(Text.Len()));
}

// Decodes Bytes and, when the decoding shows they were well-formed, encodes them back.
int32 ExpectDecodes(const std::string& Bytes, const std::u16string& Expected)
{
    const std::u16string Decoded = Decode(Bytes);
    if (Decoded != Expected)
    {
        ADD_FAILURE() << "FromUtf8 of " << Hex(Bytes) << "differs from the table";
        return 1;
    }
    // U+FFFD may stand for bytes that were ill-formed, which encoding cannot bring back, so such
    // inputs are only decoded.
    if (Expected.find(u'\xFFFD') == std::u16string::npos)
    {
        const FUtf8String Encoded = FString(Decoded.c_str(), static_cast<int32>(Decoded.size())).ToUtf8();
        // A failure here is reported but not counted in the return value, which covers decoding
        // alone.
        EXPECT_EQ(std::string(Encoded.Get(), size_t(Encoded.Len())), Bytes)
            << "ToUtf8 does not give back " << Hex(Bytes);
    }
    return 0;
}

// Every input the table's runs list, with its decoding.
std::map<std::string, std::u16string> ExpandRuns()
{
    std::map<std::string, std::u16string> Listed;
    for (const FUtf8DecodeRun& Run : Utf8DecodeRuns)
    {
        // A run stands for Inputs byte strings in which one byte rises by 1 each time and one unit
        // by Step. A run starting at C2 80 for U+0080 with Step 1 would give C2 81 for U+0081 at
        // Offset 1.
        for (int32 Offset = 0; Offset < Run.Inputs; ++Offset)
        {
            std::string Bytes(reinterpret_cast<const char*>(Run.Bytes), Run.ByteCount);
            Bytes[Run.VaryingByte] = char(Run.Bytes[Run.VaryingByte] + Offset);
            std::u16string Units(Run.Units, Run.UnitCount);
            // A negative VaryingUnit means that all inputs of the run decode to the same units.
            if (Run.VaryingUnit >= 0)
            {
                Units[size_t(Run.VaryingUnit)] = char16_t(Run.Units[Run.VaryingUnit] + Offset * Run.Step);
            }
            Listed.emplace(Bytes, Units);
        }
    }
    return Listed;
}
} // namespace

// The table came from a decoder nobody here wrote, with the maximal-subpart rule that String.h states.
TEST(Utf8DifferentialTest, DecodingMatchesTheCommittedTable)
{
    const std::map<std::string, std::u16string> Listed = ExpandRuns();
    int32 Mismatches = 0;
    for (const auto& [Bytes, Expected] : Listed)
    {
        Mismatches += Mismatches < 10 ? ExpectDecodes(Bytes, Expected) : 0;
    }

    // The enumerated sets that MakeUtf8DecodeTable.py walks: an input the runs leave out decodes as its
    // bytes one by one.
    std::u16string Single[256];
    for (int32 Byte = 0; Byte < 256; ++Byte)
    {
        const auto Found = Listed.find(std::string(1, char(Byte)));
        // This must stop the test, because the next line dereferences Found.
        ASSERT_NE(Found, Listed.end()) << "the table lacks the 1-byte string " << Byte;
        Single[Byte] = Found->second;
    }
    auto ExpectEnumerated = [&](const std::string& Bytes) {
        std::u16string OneByOne;
        for (const char Byte : Bytes)
        {
            OneByOne += Single[static_cast<unsigned char>(Byte)];
        }
        // Listed inputs were already compared above with their own expected units.
        if (Mismatches < 10 && Listed.find(Bytes) == Listed.end())
        {
            Mismatches += ExpectDecodes(Bytes, OneByOne);
        }
    };
    for (int32 Lead = 0; Lead < 256; ++Lead)
    {
        for (int32 Next = 0; Next < 256; ++Next)
        {
            ExpectEnumerated({char(Lead), char(Next)});
        }
    }
    for (int32 Lead = 0xE0; Lead < 0x100; ++Lead)
    {
        for (int32 Continuation = 0x80; Continuation < 0xC0; ++Continuation)
        {
            for (const char Pad : {'\x80', '\xBF'})
            {
                // Pad fills the input up to three bytes for leads below F0 and four from F0 on,
                // using the lowest and the highest continuation byte.
                ExpectEnumerated(std::string{char(Lead), char(Continuation)} + std::string(Lead < 0xF0 ? 1 : 2, Pad));
            }
        }
    }
    EXPECT_EQ(Mismatches, 0);
}
