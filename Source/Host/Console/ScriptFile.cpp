/*
 * Loads a script in stages: the file's bytes are read under a size cap, a byte-order mark is cut
 * off, and the decoded text is split into numbered command lines. A failure on the way leaves its
 * reason in OutError and the caller's lines as they were.
 */
#include "ScriptFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{
FString DescribeErrno(int32 Error)
{
    return FString::FromUtf8(std::strerror(Error));
}

// The whole file as bytes, or false with the reason.
bool ReadBytes(const FString& Path, TArray<char>& OutBytes, FString& OutError)
{
    const FUtf8String Utf8Path = Path.ToUtf8();
    struct stat Status;
    if (stat(Utf8Path.Get(), &Status) != 0)
    {
        OutError = DescribeErrno(errno);
        return false;
    }
    // Checked before fopen, because opening a named pipe would block until something writes to it.
    if (!S_ISREG(Status.st_mode))
    {
        OutError = TEXT("not a regular file");
        return false;
    }
    // The cap also keeps the cast to int32 for Reserve within range.
    if (Status.st_size > FScriptFile::MaxFileBytes)
    {
        OutError = FString::Printf(TEXT("larger than %lld bytes"), static_cast<long long>(FScriptFile::MaxFileBytes));
        return false;
    }
    std::FILE* File = std::fopen(Utf8Path.Get(), "rb");
    if (!File)
    {
        OutError = DescribeErrno(errno);
        return false;
    }
    OutBytes.Reserve(static_cast<int32>(Status.st_size));
    char Chunk[4096];
    bool bOk = true;
    for (;;)
    {
        const SIZE_T Read = std::fread(Chunk, 1, sizeof(Chunk), File);
        for (SIZE_T Index = 0; Index < Read; ++Index)
        {
            OutBytes.Add(Chunk[Index]);
        }
        // The file may have grown since stat, so the cap is applied again to what was read; the
        // array can pass it by one chunk at most.
        if (OutBytes.Num() > FScriptFile::MaxFileBytes)
        {
            OutError = TEXT("grew too large while being read");
            bOk = false;
            break;
        }
        // A short read means the end or an error, and ferror tells which. A file of exactly 8192
        // bytes takes a third read, of 0 bytes.
        if (Read < sizeof(Chunk))
        {
            if (std::ferror(File))
            {
                // Read before fclose, which may change errno.
                OutError = DescribeErrno(errno);
                bOk = false;
            }
            break;
        }
    }
    std::fclose(File);
    return bOk;
}
} // namespace

bool FScriptFile::Load(const FString& Path, TArray<FScriptLine>& OutLines, FString& OutError)
{
    TArray<char> Bytes;
    if (!ReadBytes(Path, Bytes, OutError))
    {
        return false;
    }
    const char* Data = Bytes.GetData();
    int32 Count = Bytes.Num();
    if (Count >= 3 && std::memcmp(Data, "\xEF\xBB\xBF", 3) == 0)
    {
        Data += 3;
        Count -= 3;
    }
    OutLines = Split(FString::FromUtf8(Data, Count));
    return true;
}

TArray<FScriptLine> FScriptFile::Split(const FString& Text)
{
    // Goes by the text's length, not its terminator: a NUL byte inside a line must not end the script.
    TArray<FScriptLine> Lines;
    const int32 Length = Text.Len();
    int32 LineStart = 0;
    int32 LineNumber = 0;
    // Runs one step past the last character so that a last line without a break is handled too.
    for (int32 Index = 0; Index <= Length; ++Index)
    {
        const bool bEndOfText = Index == Length;
        if (!bEndOfText && Text[Index] != TEXT('\n') && Text[Index] != TEXT('\r'))
        {
            continue;
        }
        // A break at the very end opens no further line: for "a\n" LineStart is 2, the length, and
        // the loop stops after one line.
        if (bEndOfText && LineStart == Length)
        {
            break;
        }
        // Counted before blank lines and comments are dropped, so the numbers match the file.
        ++LineNumber;
        FString Trimmed = Text.Mid(LineStart, Index - LineStart).TrimStartAndEnd();
        if (!bEndOfText && Text[Index] == TEXT('\r') && Index + 1 < Length && Text[Index + 1] == TEXT('\n'))
        {
            ++Index;
        }
        LineStart = Index + 1;
        if (Trimmed.IsEmpty() || Trimmed[0] == TEXT('#'))
        {
            continue;
        }
        FScriptLine& Kept = Lines[Lines.AddDefaulted()];
        Kept.LineNumber = LineNumber;
        Kept.Text = std::move(Trimmed);
    }
    return Lines;
}
