// The configuration cache: INI files held in memory under logical names ("Engine"), read by
// section and key.
//
//   bool bEnabled = false;                                   // stays false when the key is absent
//   GConfig->GetBool(TEXT("PlayTimeLimit"), TEXT("bEnabled"), bEnabled, GEngineIni);
//
// The text, line by line after blanks are trimmed:
//
//   ; comment    # comment              blank lines are skipped too
//   [Section]                           nothing may follow the ']'
//   Key=Value                           the last assignment of a key wins
//   +Key=Value                          appends to the key's list
//   Key="  kept blanks  "               escapes \" \\ \n \r \t; any other '\' stays as it is
//
// Lines end at CRLF, LF or a lone CR; a UTF-8 byte-order mark is skipped; invalid UTF-8 becomes
// U+FFFD. There are no trailing comments: "Key=a ; b" has the value "a ; b". A value counts as
// quoted only when it is one whole quoted string. Section and key names ignore ASCII letter case
// and keep the spelling first seen. GetString of a list gives its last value; GetArray gives all.
// Loading merges into what the named file already holds: a later assignment replaces a key, a
// later "+" line extends its list. A malformed line (no '=', a section header without ']' or with
// text after it, an empty key or section name, a key before any section or under a bad header) is
// skipped with a warning on LogConfig naming the file and line, and the load goes on.
//
// Not thread-safe: use it from the game thread (or guard it). GConfig exists between
// FCoreLifecycle::Init and FCoreLifecycle::Exit.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Strings/String.h"

struct FConfigEntry;
struct FConfigFile;
struct FConfigSection;

struct FConfigLoadResult
{
    bool bFileFound = false; // LoadFromText always finds its text
    int32 NumLines = 0;
    int32 NumBadLines = 0;
    int32 FirstBadLine = 0; // counted from 1; 0 when no line was bad
};

class FConfigCacheIni
{
public:
    FConfigCacheIni() = default;
    ~FConfigCacheIni();
    FConfigCacheIni(const FConfigCacheIni&) = delete;
    FConfigCacheIni& operator=(const FConfigCacheIni&) = delete;

    // Each getter answers false and leaves Value untouched when the file, section or key is absent
    // or the text does not read as the type asked for. GetBool, GetInt and GetDouble read the value
    // with FStrictValueParse (Strings/StrictValueParse.h): the whole value, blanks around it aside,
    // must be one boolean word or number, so "2" is no boolean here although the console's
    // FToBoolHelper takes it as true; that header says why. Numbers may start with '+', GetInt's
    // may be hexadecimal after "0x", and GetDouble's must be finite.
    bool GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename) const;
    bool GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename) const;
    bool GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename) const;
    bool GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename) const;
    // Replaces Values with every value of the key (one for a plain key); answers their number,
    // 0 with Values emptied when the key is absent.
    int32 GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Values, const FString& Filename) const;
    // Where the key's value came from, for a message about it: the path LoadFile read (or the name
    // LoadFromText was given) whose line set it last; Filename once a setter set it; empty when absent.
    FString GetSourceName(const TCHAR* Section, const TCHAR* Key, const FString& Filename) const;

    // Setters create the file and section as needed and replace the key's value (or list). A section
    // or key that could not be written back as an INI line (empty, with a line break or outer blanks,
    // a section with ']', a key with '=' or starting with '+', ';', '#' or '[') is refused with a
    // warning: they answer false and change nothing.
    bool SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename);
    bool SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename); // "True"/"False"
    bool SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename);
    bool SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename);
    // An empty array removes the key.
    bool SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Values, const FString& Filename);
    // False when there was no such key. The section stays, even when it becomes empty.
    bool RemoveKey(const TCHAR* Section, const TCHAR* Key, const FString& Filename);

    // Reads the file at Path (UTF-8, an optional byte-order mark) into the named file. A missing or
    // unreadable file is not an error: nothing changes and bFileFound is false.
    FConfigLoadResult LoadFile(const FString& Filename, const FString& Path);
    // As LoadFile, from text; the named file exists afterwards even when Text is empty.
    FConfigLoadResult LoadFromText(const FString& Filename, const FString& Text);
    // INI text that LoadFromText reads back to the same sections, keys and values. Empty when the
    // file is not known.
    FString WriteToText(const FString& Filename) const;

    // File names match exactly (letter case counts).
    bool HasFile(const FString& Filename) const;
    // Forgets the named file. False when it was not known.
    bool UnloadFile(const FString& Filename);

    // Names in first-seen order; false (and the array emptied) when the file or section is absent.
    bool GetSectionNames(const FString& Filename, TArray<FString>& SectionNames) const;
    bool GetKeyNames(const TCHAR* Section, TArray<FString>& KeyNames, const FString& Filename) const;

private:
    const FConfigFile* FindFile(const FString& Filename) const;
    FConfigFile& FindOrAddFile(const FString& Filename);
    // Null Section reads as empty, which names no section.
    const FConfigSection* FindSection(const TCHAR* Section, const FString& Filename) const;
    const FConfigEntry* FindEntry(const TCHAR* Section, const TCHAR* Key, const FString& Filename) const;
    const TArray<FString>* FindValues(const TCHAR* Section, const TCHAR* Key, const FString& Filename) const;
    FConfigLoadResult LoadText(const FString& Filename, const TCHAR* Text, int32 Length, const FString& SourceName);
    bool SetValues(const TCHAR* Section, const TCHAR* Key, TArray<FString>&& Values, bool bList,
                   const FString& Filename);

    TArray<FConfigFile*> Files;
};

// The process's configuration; null outside FCoreLifecycle::Init/Exit.
extern FConfigCacheIni* GConfig;
// The logical name of the engine configuration file: TEXT("Engine") once FCoreLifecycle::Init ran.
extern FString GEngineIni;
