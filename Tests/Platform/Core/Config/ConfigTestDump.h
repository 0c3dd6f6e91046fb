// Renders everything a config file holds as plain ASCII, one key per line, so tests compare a whole
// file's content with one string (or with a fixture's .expected file):
//
//   found=1 lines=3 bad=0 first=0
//   [Section]
//   Key = "value" "second list value"
//
// Outside printable ASCII, code units are written \u{XXXX}; '"' '\' LF CR TAB are escaped.
#pragma once

#include "Config/ConfigCacheIni.h"

#include <cstdio>
#include <string>

inline std::string EscapeForDump(const FString& Text)
{
    std::string Out;
    for (int32 Index = 0; Index < Text.Len(); ++Index)
    {
        const TCHAR Character = Text[Index];
        switch (Character)
        {
        case u'"':
            Out += "\\\"";
            break;
        case u'\\':
            Out += "\\\\";
            break;
        case u'\n':
            Out += "\\n";
            break;
        case u'\r':
            Out += "\\r";
            break;
        case u'\t':
            Out += "\\t";
            break;
        default:
            if (Character >= 0x20 && Character < 0x7F)
            {
                Out += static_cast<char>(Character);
            }
            else
            {
                char Buffer[16];
                std::snprintf(Buffer, sizeof(Buffer), "\\u{%04X}", static_cast<unsigned>(Character));
                Out += Buffer;
            }
            break;
        }
    }
    return Out;
}

inline std::string DumpConfigFile(const FConfigCacheIni& Config, const FString& Filename)
{
    std::string Out;
    TArray<FString> Sections;
    Config.GetSectionNames(Filename, Sections);
    for (const FString& Section : Sections)
    {
        Out += "[" + EscapeForDump(Section) + "]\n";
        TArray<FString> Keys;
        Config.GetKeyNames(*Section, Keys, Filename);
        for (const FString& Key : Keys)
        {
            Out += EscapeForDump(Key) + " =";
            TArray<FString> Values;
            Config.GetArray(*Section, *Key, Values, Filename);
            for (const FString& Value : Values)
            {
                Out += " \"" + EscapeForDump(Value) + "\"";
            }
            Out += "\n";
        }
    }
    return Out;
}

inline std::string DumpLoadResult(const FConfigLoadResult& Result)
{
    char Buffer[96];
    std::snprintf(Buffer, sizeof(Buffer), "found=%d lines=%d bad=%d first=%d\n", Result.bFileFound ? 1 : 0,
                  static_cast<int>(Result.NumLines), static_cast<int>(Result.NumBadLines),
                  static_cast<int>(Result.FirstBadLine));
    return Buffer;
}
