// Reads INI text line by line and tells a sink what each line says. It keeps no state between
// calls; the configuration cache is its only user. The grammar (after blanks are trimmed):
//
//   ; comment           # comment            (blank lines are skipped too)
//   [Section]           the name is trimmed; nothing may follow the ']'
//   Key=Value           the last assignment of a key wins
//   +Key=Value          appends to the key's list
//   Key="  quoted  "    keeps its blanks; \" \\ \n \r \t are escapes, any other '\' stays as it is
//
// A value is quoted only when it is exactly one closing-quoted string (blanks may follow it);
// anything else, an unterminated quote included, is taken as written. There are no trailing
// comments. Lines end at "\r\n", "\n" or a lone "\r"; a leading U+FEFF is skipped. Every code unit,
// 0 included, is ordinary text, so no input can make the parser stop early or read out of bounds.
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

enum class EIniLineKind : uint8
{
    Blank, // empty or only blanks
    Comment,
    Section,
    Value,
    Bad,
};

struct FIniLine
{
    EIniLineKind Kind = EIniLineKind::Blank;
    bool bAppend = false; // "+Key=Value"
    FString Name;         // the section name or the key
    FString Value;
    const TCHAR* Problem = nullptr; // static text saying what is wrong with a Bad line
};

class IIniParserSink
{
public:
    virtual ~IIniParserSink() = default;
    // Every later value belongs to this section until the next call.
    virtual void OnSection(const FString& Section) = 0;
    virtual void OnValue(const FString& Key, FString&& Value, bool bAppend) = 0;
    // LineNumber counts from 1; Line/LineLength is the raw line without its terminator.
    virtual void OnBadLine(int32 LineNumber, const TCHAR* Problem, const TCHAR* Line, int32 LineLength) = 0;
};

struct FIniParseResult
{
    int32 NumLines = 0;
    int32 NumBadLines = 0;
    int32 FirstBadLine = 0; // 0 when every line was fine
};

struct FIniParser
{
    // One line, without its terminator. A key line is never Bad here for standing outside a section;
    // Parse decides that.
    static FIniLine ParseLine(const TCHAR* Line, int32 Length);

    // Whole text. A key before the first good section header is a bad line, and so is every key
    // after a bad header until the next good one: guessing where they belong would put values in the
    // wrong section.
    static FIniParseResult Parse(const TCHAR* Text, int32 Length, IIniParserSink& Sink);

    // True when Value must be written quoted for ParseLine to give it back unchanged.
    static bool NeedsQuotes(const FString& Value);
    // Value in double quotes with '"', '\', CR and LF escaped.
    static FString Quote(const FString& Value);
};
