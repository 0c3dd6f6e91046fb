// FJsonWriter: one JSON value written as text on a single line, for the host's event log. The writer
// puts the commas and escapes the strings; the caller nests objects and arrays in matching pairs:
//
//   FJsonWriter Json;
//   Json.BeginObject();
//   Json.Key(TEXT("kind")).String(TEXT("login"));
//   Json.Key(TEXT("user")).BeginObject().Key(TEXT("num")).Int(0).EndObject();
//   Json.EndObject();
//   const FUtf8String Line = Json.ToUtf8();   // {"kind":"login","user":{"num":0}}
//
// Whatever a string holds, the text is valid JSON: quotes and backslashes are escaped, control
// characters become \n, \t ... or \u00XX, and a lone surrogate becomes U+FFFD in the UTF-8 output.
// Numbers that JSON cannot hold (NaN, infinities) are written as null.
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

class FJsonWriter
{
public:
    FJsonWriter& BeginObject();
    FJsonWriter& EndObject();
    FJsonWriter& BeginArray();
    FJsonWriter& EndArray();
    // Inside an object, before each value.
    FJsonWriter& Key(const TCHAR* Name);

    FJsonWriter& String(const FString& Value);
    FJsonWriter& Int(int64 Value);
    // Up to Decimals digits after the point, trailing zeros dropped: 0.5, 1, 605.017.
    FJsonWriter& Number(double Value, int32 Decimals);
    FJsonWriter& Bool(bool bValue);
    FJsonWriter& Null();

    // The text so far, as UTF-8 (lone surrogates as U+FFFD).
    FUtf8String ToUtf8() const { return Text.ToUtf8(); }
    const FString& GetText() const { return Text; }

private:
    // A comma before a value that follows another one at the same level.
    void BeforeValue();

    FString Text;
    bool bAfterValue = false;
};
