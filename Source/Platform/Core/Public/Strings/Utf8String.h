// FUtf8String: an owned, null-terminated UTF-8 byte string, made by FString::ToUtf8 for terminals,
// files and system calls. Storage comes from FMemory, so it may be freed by any library.
//
//   const FUtf8String Bytes = Message.ToUtf8();
//   std::fwrite(Bytes.Get(), 1, Bytes.Len(), stdout);
//
// Empty text allocates nothing and Get() still answers "". A copy allocates once; a move never.
#pragma once

#include "CoreTypes.h"

class FUtf8String
{
public:
    FUtf8String() = default;
    // Copies Count bytes as they are (no validation); Bytes may be null when Count is 0.
    FUtf8String(const char* Bytes, int32 Count);
    FUtf8String(const FUtf8String& Other);
    FUtf8String(FUtf8String&& Other) noexcept;
    ~FUtf8String();
    FUtf8String& operator=(const FUtf8String& Other);
    FUtf8String& operator=(FUtf8String&& Other) noexcept;

    // Never null; valid until this object changes or dies.
    const char* Get() const { return Data ? Data : ""; }
    // Bytes, not counting the terminator.
    int32 Len() const { return Length; }
    bool IsEmpty() const { return Length == 0; }

private:
    friend class FString;

    // Takes ownership of an FMemory block holding Count bytes plus a terminator.
    static FUtf8String Adopt(char* Block, int32 Count);

    char* Data = nullptr;
    int32 Length = 0;
};
