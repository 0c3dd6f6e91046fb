/*
 * Checks the exact UTF-8 text a JSON writer produces for strings, numbers and nested objects and
 * arrays. Two helpers write a single value into a fresh writer, so each table row stands alone.
 * The structure test chains many calls and writes no separators itself, so the commas and colons
 * in its result come from the writer.
 */
#include "JsonWriter.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// A single value with no object or array around it is already a complete output.
std::string StringValue(const FString& Value)
{
    FJsonWriter Json;
    Json.String(Value);
    // The bytes are copied into the std::string before the temporary returned by ToUtf8 is
    // destroyed.
    return Json.ToUtf8().Get();
}

std::string NumberValue(double Value, int32 Decimals)
{
    FJsonWriter Json;
    Json.Number(Value, Decimals);
    return Json.ToUtf8().Get();
}
} // namespace

TEST(JsonWriterTest, StringsAreValidJsonWhateverTheyHold)
{
    // D83D is the first half of a UTF-16 pair and DE00 the second. Alone, neither has a UTF-8
    // form, so each comes out as the replacement character U+FFFD (EF BF BD); together they are
    // U+1F600 (F0 9F 98 80).
    const TCHAR LoneHigh[] = {TEXT('a'), 0xD83D, TEXT('b'), 0};
    const TCHAR LoneLow[] = {0xDE00, 0};
    const TCHAR Pair[] = {0xD83D, 0xDE00, 0};
    // The zero is part of the text and there is no terminator, so the string has to be built with
    // its length of 3.
    const TCHAR WithZero[] = {TEXT('a'), 0, TEXT('b')};
    const struct
    {
        FString Input;
        std::string Expected;
    } Cases[] = {
        {FString(), "\"\""},
        {Utf16("Ann"), "\"Ann\""},
        {Utf16("say \"hi\""), "\"say \\\"hi\\\"\""},
        {Utf16("C:\\dir"), "\"C:\\\\dir\""},
        {Utf16("a\nb\rc\td"), "\"a\\nb\\rc\\td\""},
        {Utf16("\x01\x1f\x7f"), "\"\\u0001\\u001f\x7f\""},
        {FString(WithZero, 3), "\"a\\u0000b\""},
        {FString(LoneHigh), "\"a\xEF\xBF\xBD"
                            "b\""},
        {FString(LoneLow), "\"\xEF\xBF\xBD\""},
        {FString(Pair), "\"\xF0\x9F\x98\x80\""},
        {Utf16("K\xC3\xA4the </script>"), "\"K\xC3\xA4the </script>\""},
    };
    // Control characters below 0x20 are escaped, with the short form where the table shows one.
    // 0x7F, the slash and non-ASCII letters pass through unchanged.
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(StringValue(Case.Input), Case.Expected);
    }
}

TEST(JsonWriterTest, NumbersDropTrailingZerosAndNonFiniteOnesAreNull)
{
    // Decimals is an upper limit: 600.8666666 rounds to 600.867 at three places, and 0.5 is not
    // padded. Only zeros after the point are dropped, so 120 stays 120. -0.0001 rounds to zero and
    // must lose its sign too. JSON has no form for NaN or infinity, hence null.
    const struct
    {
        double Value;
        int32 Decimals;
        std::string Expected;
    } Cases[] = {
        {0.0, 3, "0"},
        {1.0, 6, "1"},
        {0.5, 6, "0.5"},
        {600.8666666, 3, "600.867"},
        {21600.0, 3, "21600"},
        {-0.0001, 3, "0"},
        {-2.25, 3, "-2.25"},
        {120.0, 0, "120"},
        {std::nan(""), 6, "null"},
        {std::numeric_limits<double>::infinity(), 6, "null"},
        {-std::numeric_limits<double>::infinity(), 6, "null"},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(NumberValue(Case.Value, Case.Decimals), Case.Expected) << Case.Value;
    }
}

TEST(JsonWriterTest, CommasSeparateMembersAndElementsAtEveryLevel)
{
    FJsonWriter Json;
    Json.BeginObject();
    Json.Key(TEXT("a")).Int(-7);
    Json.Key(TEXT("b")).BeginObject().EndObject();
    // The object after null needs a comma in front, but its first key does not. Once it is closed,
    // the writer must be back at the level of the array, where the next element needs a comma
    // again.
    Json.Key(TEXT("c")).BeginArray().Bool(true).Null().BeginObject().Key(TEXT("d")).Bool(false).EndObject();
    Json.BeginArray().EndArray().EndArray();
    Json.Key(TEXT("quo\"te")).String(Utf16("x"));
    Json.EndObject();
    EXPECT_EQ(std::string(Json.ToUtf8().Get()),
              "{\"a\":-7,\"b\":{},\"c\":[true,null,{\"d\":false},[]],\"quo\\\"te\":\"x\"}");
}
