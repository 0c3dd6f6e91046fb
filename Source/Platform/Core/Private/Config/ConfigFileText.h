// Reads a configuration file from disk into text, whatever it is (a regular file, a pipe, a file that
// grows while it is read): the bytes are read in chunks until the end rather than by a size taken up
// front, then decoded from UTF-8 (invalid sequences become U+FFFD).
//
//   FString Text;
//   if (FConfigFileText::Read(Path, Text) == EConfigFileRead::Done) { ... }
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

enum class EConfigFileRead : uint8
{
    Done,
    // Nothing could be opened at the path.
    Missing,
    // A read failed, or the file is larger than MaxBytes.
    Failed,
};

struct FConfigFileText
{
    // No configuration is that big, and the text length must fit in an int32 after decoding.
    static constexpr int64 MaxBytes = int64(256) * 1024 * 1024;

    // OutText is written only on Done.
    static EConfigFileRead Read(const FString& Path, FString& OutText);
};
