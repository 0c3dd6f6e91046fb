// A console script: one command per line, read whole before it runs. Blank lines and lines whose
// first non-blank character is '#' are left out; every line kept remembers its number in the file,
// so a message about it can point at it ("Demo.script:12: Unknown command: ...").
//
//   TArray<FScriptLine> Lines;
//   FString Error;
//   if (!FScriptFile::Load(Path, Lines, Error)) { ...report Error, exit 1... }
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Strings/String.h"

struct FScriptLine
{
    // Counted from 1.
    int32 LineNumber = 0;
    // Without the line break and the blanks around it.
    FString Text;
};

struct FScriptFile
{
    // Scripts are small; anything larger is refused rather than read into memory.
    static constexpr int64 MaxFileBytes = 16 * 1024 * 1024;

    // Reads the UTF-8 file at Path (an optional byte-order mark is skipped). False, with the reason in
    // OutError, when it is missing, not a regular file, unreadable or too large.
    static bool Load(const FString& Path, TArray<FScriptLine>& OutLines, FString& OutError);
    // Splits script text into its command lines; LF, CR LF and CR end a line.
    static TArray<FScriptLine> Split(const FString& Text);
};
