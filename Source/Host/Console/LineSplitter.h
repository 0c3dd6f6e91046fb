// FLineSplitter: turns a stream of UTF-8 bytes, arriving in pieces of any size, into complete lines.
// A line ends at LF; a CR before it is dropped. Bytes of an unfinished line wait for the next piece,
// and Finish hands out what is left once the stream ends.
//
//   FLineSplitter Splitter;
//   Splitter.Feed("quit\nwa", 7, Lines);   // Lines: "quit"
//   Splitter.Feed("it 5\n", 5, Lines);     // Lines: "quit", "wait 5"
//
// A line longer than MaxLineBytes keeps its first MaxLineBytes bytes; the rest, up to its end, is
// dropped, so endless input without a line break cannot fill the memory.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Strings/String.h"

class FLineSplitter
{
public:
    static constexpr int32 MaxLineBytes = 64 * 1024;

    // Appends each line completed by Bytes to OutLines.
    void Feed(const char* Bytes, int32 Count, TArray<FString>& OutLines);
    // Appends the unfinished line, if any, and starts afresh.
    void Finish(TArray<FString>& OutLines);

private:
    void EmitLine(TArray<FString>& OutLines);

    TArray<char> Pending;
    bool bDroppingRest = false;
};
