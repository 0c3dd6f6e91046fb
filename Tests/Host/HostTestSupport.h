// Helpers shared by the host's unit tests: readable FString output in failure messages, and a memory
// output device to hand to code that writes console replies.
#pragma once

#include "Containers/Array.h"
#include "Strings/String.h"

#include <ostream>

inline void PrintTo(const FString& Text, std::ostream* Stream)
{
    *Stream << '"' << Text.ToUtf8().Get() << '"';
}

inline FString Utf16(const char* Text)
{
    return FString::FromUtf8(Text);
}

// The lines as one UTF-8 text, one line each, for comparing whole transcripts in EXPECT_EQ.
inline std::string JoinLines(const TArray<FString>& Lines)
{
    std::string Joined;
    for (const FString& Line : Lines)
    {
        Joined += Line.ToUtf8().Get();
        Joined += '\n';
    }
    return Joined;
}
