/*
 * Reads a whole stream into a growing buffer and decodes it once at the end; the loop's exits all
 * pass the same fclose, and both results free the buffer.
 */
#include "Config/ConfigFileText.h"

#include "HAL/Memory.h"

#include <cstdio>

EConfigFileRead FConfigFileText::Read(const FString& Path, FString& OutText)
{
    FILE* Stream = std::fopen(Path.ToUtf8().Get(), "rb");
    if (!Stream)
    {
        return EConfigFileRead::Missing;
    }
    char* Bytes = nullptr;
    int64 Count = 0;
    int64 Capacity = 0;
    bool bFailed = false;
    for (;;)
    {
        if (Count == Capacity)
        {
            if (Capacity >= MaxBytes)
            {
                bFailed = true;
                break;
            }
            // Doubling from 64 KiB (2^16) lands exactly on MaxBytes (2^28) after 12 steps, never
            // beyond it.
            Capacity = Capacity ? Capacity * 2 : 64 * 1024;
            Bytes = static_cast<char*>(FMemory::Realloc(Bytes, static_cast<SIZE_T>(Capacity)));
        }
        const SIZE_T NumRead = std::fread(Bytes + Count, 1, static_cast<SIZE_T>(Capacity - Count), Stream);
        Count += static_cast<int64>(NumRead);
        // A short read is not the end; only an empty one is, and ferror separates failure from end
        // of file.
        if (NumRead == 0)
        {
            bFailed = std::ferror(Stream) != 0;
            break;
        }
    }
    std::fclose(Stream);

    if (bFailed)
    {
        FMemory::Free(Bytes);
        return EConfigFileRead::Failed;
    }
    OutText = FString::FromUtf8(Bytes, static_cast<int32>(Count));
    FMemory::Free(Bytes);
    return EConfigFileRead::Done;
}
