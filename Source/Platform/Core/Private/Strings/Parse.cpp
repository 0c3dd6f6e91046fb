#include "Strings/Parse.h"

#include "Strings/Char.h"
#include "Strings/ToBoolHelper.h"
#include "Strings/WidePlatformString.h"

namespace
{
bool IsBlank(TCHAR Char)
{
    return FChar::IsWhitespace(Char);
}

bool IsWordChar(TCHAR Char)
{
    return FChar::IsAlnum(Char) || Char == TEXT('_') || Char > 0x7f;
}

const TCHAR* SkipBlanks(const TCHAR* Cursor)
{
    while (IsBlank(*Cursor))
    {
        ++Cursor;
    }
    return Cursor;
}

// Strnicmp stops at the first difference, and the terminator differs from every character of a
// non-empty Match, so this never reads past the end of Text.
bool StartsWithIgnoringCase(const TCHAR* Text, const TCHAR* Match, int32 MatchLength)
{
    return FCString::Strnicmp(Text, Match, MatchLength) == 0;
}

// The length of Match when Text starts with it, ignoring case, else -1; one pass over both, which
// never reads past the end of Text: its terminator differs from every character of Match. Most
// commands are typed as they are spelled, so case is folded only where the units differ.
int32 MatchLengthIgnoringCase(const TCHAR* Text, const TCHAR* Match)
{
    int32 Index = 0;
    for (; Match[Index]; ++Index)
    {
        const TCHAR TextChar = Text[Index];
        const TCHAR MatchChar = Match[Index];
        if (TextChar != MatchChar && FChar::ToLower(TextChar) != FChar::ToLower(MatchChar))
        {
            return -1;
        }
    }
    return Index;
}

FString MakeString(const TCHAR* Start, const TCHAR* End)
{
    return FString(Start, static_cast<int32>(End - Start));
}
} // namespace

bool FParse::Command(const TCHAR*& Stream, const TCHAR* Match, bool /*bParseMightTriggerExecution*/)
{
    if (!Stream || !Match || !*Match)
    {
        return false;
    }
    const TCHAR* const WordStart = SkipBlanks(Stream);
    const int32 MatchLength = MatchLengthIgnoringCase(WordStart, Match);
    if (MatchLength < 0 || IsWordChar(WordStart[MatchLength]))
    {
        return false;
    }
    Stream = SkipBlanks(WordStart + MatchLength);
    return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FString& OutValue, bool bShouldStopOnSeparator,
                   const TCHAR** OptStreamGotTo)
{
    if (!Stream || !Match || !*Match)
    {
        return false;
    }
    const int32 MatchLength = FCString::Strlen(Match);
    const TCHAR* Found = nullptr;
    for (const TCHAR* Cursor = Stream; *Cursor; ++Cursor)
    {
        // Cursor[-1] is read only past the first character, never before the caller's text.
        if ((Cursor == Stream || !IsWordChar(Cursor[-1])) && StartsWithIgnoringCase(Cursor, Match, MatchLength))
        {
            Found = Cursor;
            break;
        }
    }
    if (!Found)
    {
        return false;
    }

    const TCHAR* ValueStart = Found + MatchLength;
    const TCHAR* ValueEnd = ValueStart;
    const TCHAR* GotTo = nullptr;
    if (*ValueStart == TEXT('"'))
    {
        ValueEnd = ++ValueStart;
        while (*ValueEnd && *ValueEnd != TEXT('"'))
        {
            ++ValueEnd;
        }
        GotTo = *ValueEnd ? ValueEnd + 1 : ValueEnd;
    }
    else
    {
        while (*ValueEnd && !IsBlank(*ValueEnd) &&
               !(bShouldStopOnSeparator && (*ValueEnd == TEXT(',') || *ValueEnd == TEXT(')'))))
        {
            ++ValueEnd;
        }
        GotTo = ValueEnd;
    }

    OutValue = MakeString(ValueStart, ValueEnd);
    if (OptStreamGotTo)
    {
        *OptStreamGotTo = GotTo;
    }
    return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int32& OutValue)
{
    FString Text;
    if (!Value(Stream, Match, Text))
    {
        return false;
    }
    TCHAR* End = nullptr;
    const int32 Number = FGenericWidePlatformString::Strtoi(*Text, &End, 10);
    if (End == *Text)
    {
        return false;
    }
    OutValue = Number;
    return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, float& OutValue)
{
    FString Text;
    if (!Value(Stream, Match, Text))
    {
        return false;
    }
    TCHAR* End = nullptr;
    const double Number = FGenericWidePlatformString::Strtod(*Text, &End);
    if (End == *Text)
    {
        return false;
    }
    OutValue = static_cast<float>(Number);
    return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, bool& bOutValue)
{
    FString Text;
    if (!Value(Stream, Match, Text))
    {
        return false;
    }
    bOutValue = FToBoolHelper::FromCStringWide(*Text);
    return true;
}

bool FParse::Token(const TCHAR*& Stream, FString& OutResult, bool bUseEscape)
{
    OutResult.Reset();
    if (!Stream)
    {
        return false;
    }
    const TCHAR* Cursor = SkipBlanks(Stream);
    if (!*Cursor)
    {
        Stream = Cursor;
        return false;
    }

    if (*Cursor == TEXT('"'))
    {
        const TCHAR* RunStart = ++Cursor;
        while (*Cursor && *Cursor != TEXT('"'))
        {
            // Cursor[1] is read only when Cursor[0] is a backslash, so at worst it is the terminator.
            if (bUseEscape && *Cursor == TEXT('\\') && (Cursor[1] == TEXT('"') || Cursor[1] == TEXT('\\')))
            {
                OutResult.Append(RunStart, static_cast<int32>(Cursor - RunStart));
                OutResult.AppendChar(Cursor[1]);
                Cursor += 2;
                RunStart = Cursor;
                continue;
            }
            ++Cursor;
        }
        OutResult.Append(RunStart, static_cast<int32>(Cursor - RunStart));
        if (*Cursor == TEXT('"'))
        {
            ++Cursor;
        }
    }
    else
    {
        const TCHAR* const WordStart = Cursor;
        while (*Cursor && !IsBlank(*Cursor))
        {
            ++Cursor;
        }
        // Into the buffer the result already has: a caller reading token after token allocates only
        // when a token is longer than every one before it.
        OutResult.Append(WordStart, static_cast<int32>(Cursor - WordStart));
    }
    Stream = Cursor;
    return true;
}

bool FParse::Line(const TCHAR*& Stream, FString& OutLine)
{
    OutLine.Reset();
    if (!Stream || !*Stream)
    {
        return false;
    }
    const TCHAR* Cursor = Stream;
    while (*Cursor && *Cursor != TEXT('\r') && *Cursor != TEXT('\n'))
    {
        ++Cursor;
    }
    OutLine = MakeString(Stream, Cursor);
    if (*Cursor == TEXT('\r'))
    {
        ++Cursor;
    }
    if (*Cursor == TEXT('\n'))
    {
        ++Cursor;
    }
    Stream = Cursor;
    return true;
}
