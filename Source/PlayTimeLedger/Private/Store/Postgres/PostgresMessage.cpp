/*
 * Replaces each newline, carriage return and tab with one space, so "\r\n" leaves two; a null
 * message gives an empty line.
 */
#include "Store/Postgres/PostgresMessage.h"

FString PostgresMessageLine(const char* Message)
{
    FString Line = FString::FromUtf8(Message ? Message : "");
    for (int32 Index = 0; Index < Line.Len(); ++Index)
    {
        if (Line[Index] == TEXT('\n') || Line[Index] == TEXT('\r') || Line[Index] == TEXT('\t'))
        {
            Line[Index] = TEXT(' ');
        }
    }
    Line.TrimStartAndEndInline();
    return Line;
}
