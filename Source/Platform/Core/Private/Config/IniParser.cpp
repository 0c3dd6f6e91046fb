/*
 * Turns INI text into calls on a sink, in line order, and supplies the quoting that lets values
 * survive being written and read again. Parse cuts the text into lines and remembers whether a
 * section is open; ParseLine judges a single line without knowing its neighbours. NeedsQuotes and
 * Quote serve the writing side, and Unquote reverses the escapes Quote makes.
 */
#include "Config/IniParser.h"

namespace
{
// Lines never hold CR or LF, so this matches FString::TrimStartAndEnd on everything that reaches it.
bool IsBlank(TCHAR Character)
{
    return FChar::IsWhitespace(Character);
}

// Moves both ends inward. Text of blanks alone ends with Begin == End, which ParseLine tests as
// empty.
void Trim(const TCHAR*& Begin, const TCHAR*& End)
{
    while (Begin < End && IsBlank(*Begin))
    {
        ++Begin;
    }
    while (End > Begin && IsBlank(End[-1]))
    {
        --End;
    }
}

bool StartsSectionHeader(const TCHAR* Begin, const TCHAR* End)
{
    while (Begin < End && IsBlank(*Begin))
    {
        ++Begin;
    }
    return Begin < End && *Begin == TEXT('[');
}

FString MakeString(const TCHAR* Begin, const TCHAR* End)
{
    return FString(Begin, static_cast<int32>(End - Begin));
}

// Decodes Begin..End (which starts at the opening quote) into Out. False when the text is not one
// well-formed quoted string followed only by blanks.
bool Unquote(const TCHAR* Begin, const TCHAR* End, FString& Out)
{
    // Decoding never lengthens the text, so this one reservation is enough.
    Out.Reserve(static_cast<int32>(End - Begin));
    for (const TCHAR* Cursor = Begin + 1; Cursor < End; ++Cursor)
    {
        TCHAR Character = *Cursor;
        if (Character == TEXT('"'))
        {
            // End has been trimmed, so anything after the closing quote is not blank.
            return Cursor + 1 == End;
        }
        // A backslash as the very last character has nothing to escape; it is copied, and the loop
        // then ends without a closing quote.
        if (Character == TEXT('\\') && Cursor + 1 < End)
        {
            switch (Cursor[1])
            {
            case TEXT('"'):
            case TEXT('\\'):
                Character = Cursor[1];
                ++Cursor;
                break;
            case TEXT('n'):
                Character = TEXT('\n');
                ++Cursor;
                break;
            case TEXT('r'):
                Character = TEXT('\r');
                ++Cursor;
                break;
            case TEXT('t'):
                Character = TEXT('\t');
                ++Cursor;
                break;
            default:
                break; // an unknown escape stays as written
            }
        }
        Out.AppendChar(Character);
    }
    // No closing quote was found. Out may hold partly decoded text, which ParseLine overwrites.
    return false;
}
} // namespace

FIniLine FIniParser::ParseLine(const TCHAR* Line, int32 Length)
{
    FIniLine Result;
    const TCHAR* Begin = Line;
    const TCHAR* End = Line + (Length > 0 ? Length : 0);
    Trim(Begin, End);

    if (Begin == End)
    {
        return Result;
    }
    if (*Begin == TEXT(';') || *Begin == TEXT('#'))
    {
        Result.Kind = EIniLineKind::Comment;
        return Result;
    }

    // Bad is set ahead, so each early return below needs only a Problem; the kind changes once the
    // line has passed all checks.
    Result.Kind = EIniLineKind::Bad;
    if (*Begin == TEXT('['))
    {
        const TCHAR* Close = Begin + 1;
        while (Close < End && *Close != TEXT(']'))
        {
            ++Close;
        }
        if (Close == End)
        {
            Result.Problem = TEXT("section header without ']'");
            return Result;
        }
        // End is already trimmed, so blanks after the ']' are fine. The first ']' closes the
        // header, which makes "[a]b]" a bad line.
        if (Close + 1 != End)
        {
            Result.Problem = TEXT("text after the ']' of a section header");
            return Result;
        }
        const TCHAR* NameBegin = Begin + 1;
        const TCHAR* NameEnd = Close;
        Trim(NameBegin, NameEnd);
        if (NameBegin == NameEnd)
        {
            Result.Problem = TEXT("empty section name");
            return Result;
        }
        Result.Kind = EIniLineKind::Section;
        Result.Name = MakeString(NameBegin, NameEnd);
        return Result;
    }

    // The '+' is not part of the key, and blanks behind it are trimmed below: "+ Key=1" appends to
    // "Key".
    if (*Begin == TEXT('+'))
    {
        Result.bAppend = true;
        ++Begin;
    }
    const TCHAR* Equals = Begin;
    // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
    while (Equals < End && *Equals != TEXT('='))
    {
        ++Equals;
    }
    if (Equals == End)
    {
        Result.Problem = TEXT("no '=' after the key");
        return Result;
    }
    const TCHAR* KeyBegin = Begin;
    const TCHAR* KeyEnd = Equals;
    Trim(KeyBegin, KeyEnd);
    if (KeyBegin == KeyEnd)
    {
        Result.Problem = TEXT("empty key");
        return Result;
    }

    const TCHAR* ValueBegin = Equals + 1;
    const TCHAR* ValueEnd = End;
    Trim(ValueBegin, ValueEnd);
    if (ValueBegin < ValueEnd && *ValueBegin == TEXT('"'))
    {
        if (!Unquote(ValueBegin, ValueEnd, Result.Value))
        {
            // A value that is not one complete quoted string is no error: "a" b is kept as
            // written, quotes included.
            Result.Value = MakeString(ValueBegin, ValueEnd);
        }
    }
    else
    {
        Result.Value = MakeString(ValueBegin, ValueEnd);
    }
    Result.Kind = EIniLineKind::Value;
    Result.Name = MakeString(KeyBegin, KeyEnd);
    return Result;
}

FIniParseResult FIniParser::Parse(const TCHAR* Text, int32 Length, IIniParserSink& Sink)
{
    FIniParseResult Result;
    if (!Text || Length <= 0)
    {
        return Result;
    }
    const TCHAR* Cursor = Text;
    const TCHAR* const End = Text + Length;
    // Skips a leading byte order mark; left in place, it would hide the '[' of a header on the
    // first line.
    if (*Cursor == 0xFEFF)
    {
        ++Cursor;
    }

    // A bad header leaves no current section: its keys must not land in the section before it.
    bool bInSection = false;
    // Only picks the message. A good header need not clear it, because it is read only while no
    // section is open, and after a good header only another bad one brings that about.
    bool bAfterBadHeader = false;
    while (Cursor < End)
    {
        const TCHAR* LineEnd = Cursor;
        while (LineEnd < End && *LineEnd != TEXT('\n') && *LineEnd != TEXT('\r'))
        {
            ++LineEnd;
        }
        // Counted before parsing, blank lines and comments included, so the number passed to the
        // sink is the line's position starting at 1.
        ++Result.NumLines;

        FIniLine Line = ParseLine(Cursor, static_cast<int32>(LineEnd - Cursor));
        // ParseLine cannot see this case. Turning the value into a bad line here keeps the promise
        // that the sink gets no value before a section.
        if (Line.Kind == EIniLineKind::Value && !bInSection)
        {
            Line.Kind = EIniLineKind::Bad;
            Line.Problem = bAfterBadHeader ? TEXT("key under a bad section header") : TEXT("key before any section");
        }
        switch (Line.Kind)
        {
        case EIniLineKind::Section:
            bInSection = true;
            Sink.OnSection(Line.Name);
            break;
        case EIniLineKind::Value:
            Sink.OnValue(Line.Name, static_cast<FString&&>(Line.Value), Line.bAppend);
            break;
        case EIniLineKind::Bad:
            // Only a broken header closes the section; after a bad key line the following keys
            // still belong to it.
            if (StartsSectionHeader(Cursor, LineEnd))
            {
                bInSection = false;
                bAfterBadHeader = true;
            }
            ++Result.NumBadLines;
            // Line numbers start at 1, so 0 stands for no bad line yet.
            if (Result.FirstBadLine == 0)
            {
                Result.FirstBadLine = Result.NumLines;
            }
            Sink.OnBadLine(Result.NumLines, Line.Problem, Cursor, static_cast<int32>(LineEnd - Cursor));
            break;
        case EIniLineKind::Blank:
        case EIniLineKind::Comment:
            break;
        }

        // "\r\n" is one terminator; a lone '\r' or '\n' is one too.
        if (LineEnd < End && *LineEnd == TEXT('\r') && LineEnd + 1 < End && LineEnd[1] == TEXT('\n'))
        {
            ++LineEnd;
        }
        // Steps past the terminator. Text that ends in a line break gets no extra empty line:
        // "a\n" counts as one.
        Cursor = LineEnd + 1;
    }
    return Result;
}

bool FIniParser::NeedsQuotes(const FString& Value)
{
    const int32 Length = Value.Len();
    if (Length == 0)
    {
        // "Key=" already reads back as an empty value; the early return also keeps the Length - 1
        // index below valid.
        return false;
    }
    const TCHAR* Text = *Value;
    // Outer blanks would be trimmed on reading and a leading quote taken as an opening one. A
    // quote further inside, as in a"b, needs nothing.
    if (IsBlank(Text[0]) || IsBlank(Text[Length - 1]) || Text[0] == TEXT('"'))
    {
        return true;
    }
    for (int32 Index = 0; Index < Length; ++Index)
    {
        if (Text[Index] == TEXT('\n') || Text[Index] == TEXT('\r'))
        {
            return true;
        }
    }
    return false;
}

FString FIniParser::Quote(const FString& Value)
{
    FString Result;
    Result.Reserve(Value.Len() + 2);
    Result.AppendChar(TEXT('"'));
    const TCHAR* Text = *Value;
    for (int32 Index = 0; Index < Value.Len(); ++Index)
    {
        switch (Text[Index])
        {
        case TEXT('"'):
            Result += TEXT("\\\"");
            break;
        case TEXT('\\'):
            // Without doubling, a value holding a backslash followed by the letter n would read
            // back as a line break.
            Result += TEXT("\\\\");
            break;
        case TEXT('\n'):
            Result += TEXT("\\n");
            break;
        case TEXT('\r'):
            Result += TEXT("\\r");
            break;
        default:
            Result.AppendChar(Text[Index]);
            break;
        }
    }
    Result.AppendChar(TEXT('"'));
    return Result;
}
