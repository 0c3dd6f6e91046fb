// FConsoleInput: console lines from a file descriptor (standard input: a terminal or a pipe), read
// without ever blocking the frame loop: WaitForInput sleeps until input comes, a deadline passes or a
// signal arrives, and ReadLines takes what is there.
//
//   FConsoleInput Input(STDIN_FILENO);
//   if (Input.WaitForInput(SecondsToNextFrame)) { Input.ReadLines(Lines); }
//   if (Input.IsAtEnd()) { ...end of input... }
//
// The descriptor is not owned. Once the input has ended, WaitForInput only sleeps.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "LineSplitter.h"
#include "Strings/String.h"

class FConsoleInput
{
public:
    explicit FConsoleInput(int32 InFileDescriptor) : FileDescriptor(InFileDescriptor) {}

    // True when input (or its end) is there to read; false after the timeout or a signal.
    bool WaitForInput(double TimeoutSeconds);
    // Reads what is available now, without blocking when called after WaitForInput said true, and
    // appends the lines it completes. At the end of input the unfinished last line comes too.
    void ReadLines(TArray<FString>& OutLines);
    bool IsAtEnd() const { return bAtEnd; }

    bool IsTerminal() const;

private:
    const int32 FileDescriptor;
    FLineSplitter Splitter;
    bool bAtEnd = false;
};
