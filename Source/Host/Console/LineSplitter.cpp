/*
 * Collects bytes in Pending until an LF or Finish emits them, decoding whole lines so that a piece
 * may end inside a multi-byte character.
 */
#include "LineSplitter.h"

void FLineSplitter::Feed(const char* Bytes, int32 Count, TArray<FString>& OutLines)
{
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const char Byte = Bytes[Index];
        if (Byte == '\n')
        {
            EmitLine(OutLines);
            continue;
        }
        if (Pending.Num() >= MaxLineBytes)
        {
            bDroppingRest = true;
            continue;
        }
        Pending.Add(Byte);
    }
}

void FLineSplitter::Finish(TArray<FString>& OutLines)
{
    if (!Pending.IsEmpty() || bDroppingRest)
    {
        EmitLine(OutLines);
    }
}

void FLineSplitter::EmitLine(TArray<FString>& OutLines)
{
    int32 Length = Pending.Num();
    // One CR goes at most: "a\r\r\n" keeps its first CR, and a bare "\r\n" gives an empty line.
    if (Length > 0 && Pending[Length - 1] == '\r')
    {
        --Length;
    }
    OutLines.Add(FString::FromUtf8(Pending.GetData(), Length));
    Pending.Reset();
    bDroppingRest = false;
}
