/*
 * Keeps configuration values in memory under file name, section and key, and moves them to and
 * from INI text. Getters go down one chain, FindFile, FindSection, FindEntry and FindValues, where
 * a null at any step means the value is absent. Setters turn their value into text and meet in
 * SetValues, which checks the names and creates what is missing; an empty array removes the key
 * instead. Loading runs the parser with a sink that merges into the same FConfigFile objects, so
 * later loads and sets replace or extend earlier values. The cache owns those objects through the
 * pointers in Files.
 */
#include "Config/ConfigCacheIni.h"

#include "Config/ConfigCacheSink.h"
#include "Config/ConfigFile.h"
#include "Config/ConfigFileText.h"
#include "Config/ConfigFileWriter.h"
#include "Config/ConfigLog.h"
#include "Config/ConfigNameRules.h"
#include "HAL/Memory.h"
#include "Strings/StrictValueParse.h"

#include <limits>

DEFINE_LOG_CATEGORY(LogConfig);

FConfigCacheIni* GConfig = nullptr;
FString GEngineIni;

namespace
{
// The text a message shows for a name the caller passed as null.
const TCHAR* NullAsEmpty(const TCHAR* Text)
{
    return Text ? Text : TEXT("");
}
} // namespace

// Files are made with NewWithFMemory in FindOrAddFile, so they must be released by its counterpart
// and not by plain delete.
FConfigCacheIni::~FConfigCacheIni()
{
    for (FConfigFile* File : Files)
    {
        DeleteWithFMemory(File);
    }
}

const FConfigFile* FConfigCacheIni::FindFile(const FString& Filename) const
{
    for (const FConfigFile* File : Files)
    {
        if (File->Name == Filename)
        {
            return File;
        }
    }
    return nullptr;
}

// Keeps one file object per name. Files stores pointers, so the returned reference stays good when
// the array grows, until that file is unloaded.
FConfigFile& FConfigCacheIni::FindOrAddFile(const FString& Filename)
{
    if (const FConfigFile* Existing = FindFile(Filename))
    {
        // The cast only removes the const that the shared lookup added; the object itself was
        // created non-const below.
        return *const_cast<FConfigFile*>(Existing);
    }
    FConfigFile* File = NewWithFMemory<FConfigFile>();
    File->Name = Filename;
    Files.Add(File);
    return *File;
}

const FConfigSection* FConfigCacheIni::FindSection(const TCHAR* Section, const FString& Filename) const
{
    const FConfigFile* File = FindFile(Filename);
    const int32 Index = File ? File->Sections.Find(Section, FCString::Strlen(Section)) : INDEX_NONE;
    // The pointer leads into the section array, so adding or removing sections can leave it
    // dangling. Use it at once and do not store it.
    return Index == INDEX_NONE ? nullptr : &File->Sections[Index];
}

const FConfigEntry* FConfigCacheIni::FindEntry(const TCHAR* Section, const TCHAR* Key, const FString& Filename) const
{
    const FConfigSection* Found = FindSection(Section, Filename);
    const int32 EntryIndex = Found ? Found->Entries.Find(Key, FCString::Strlen(Key)) : INDEX_NONE;
    return EntryIndex == INDEX_NONE ? nullptr : &Found->Entries[EntryIndex];
}

// Null means there is no such entry. An entry that exists holds at least one value, and the
// getters rely on that when they call Last without a test.
const TArray<FString>* FConfigCacheIni::FindValues(const TCHAR* Section, const TCHAR* Key,
                                                   const FString& Filename) const
{
    const FConfigEntry* Entry = FindEntry(Section, Key, Filename);
    return Entry ? &Entry->Values : nullptr;
}

bool FConfigCacheIni::GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename) const
{
    const TArray<FString>* Values = FindValues(Section, Key, Filename);
    if (!Values)
    {
        return false;
    }
    // The last value wins when the key is a list: after "+Key=a" and "+Key=b" this gives "b". When
    // the key is missing, Value is left as it was.
    Value = Values->Last();
    return true;
}

bool FConfigCacheIni::GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename) const
{
    const TArray<FString>* Values = FindValues(Section, Key, Filename);
    // A quoted value can carry outer blanks past the parser, so they are trimmed before the strict
    // parse. False covers both a missing key and text that does not parse.
    return Values && FStrictValueParse::Bool(Values->Last().TrimStartAndEnd(), Value);
}

bool FConfigCacheIni::GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename) const
{
    const TArray<FString>* Values = FindValues(Section, Key, Filename);
    return Values && FStrictValueParse::Int32(Values->Last().TrimStartAndEnd(), std::numeric_limits<int32>::min(),
                                              std::numeric_limits<int32>::max(), Value, ENumberSyntax::TypedOrHex);
}

bool FConfigCacheIni::GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename) const
{
    const TArray<FString>* Values = FindValues(Section, Key, Filename);
    // The lower bound has to be lowest(): for double, min() is the smallest positive normal number
    // and would shut out zero and all negative values.
    return Values && FStrictValueParse::Double(Values->Last().TrimStartAndEnd(), std::numeric_limits<double>::lowest(),
                                               std::numeric_limits<double>::max(), Value, ENumberSyntax::Typed);
}

// A plain "Key=" entry comes back as an array of one. Unlike GetString, a missing key clears the
// output.
int32 FConfigCacheIni::GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Values,
                                const FString& Filename) const
{
    const TArray<FString>* Found = FindValues(Section, Key, Filename);
    if (!Found)
    {
        Values.Empty();
        return 0;
    }
    Values = *Found;
    return Values.Num();
}

FString FConfigCacheIni::GetSourceName(const TCHAR* Section, const TCHAR* Key, const FString& Filename) const
{
    const FConfigEntry* Entry = FindEntry(Section, Key, Filename);
    if (!Entry)
    {
        return FString();
    }
    // The sink stores a source with each value it loads, while SetValues clears it, so a value set
    // in code is reported under the file's cache name. An empty result means there is no entry.
    return Entry->Source.IsEmpty() ? Filename : Entry->Source;
}

bool FConfigCacheIni::SetValues(const TCHAR* Section, const TCHAR* Key, TArray<FString>&& Values, bool bList,
                                const FString& Filename)
{
    // The names are checked before anything is created, so a refused call leaves no empty file or
    // section behind.
    if (!ConfigNameRules::IsWritableSection(Section) || !ConfigNameRules::IsWritableKey(Key))
    {
        CORE_LOG(LogConfig, Warning, TEXT("%s: refused to set [%s] %s: the name cannot be written to an INI file"),
                 *Filename, NullAsEmpty(Section), NullAsEmpty(Key));
        return false;
    }
    FConfigFile& File = FindOrAddFile(Filename);
    // FindOrAdd returns an index, and the reference is taken only after the item exists. Adding
    // another section later could move this one.
    FConfigSection& Found = File.Sections[File.Sections.FindOrAdd(FString(Section))];
    FConfigEntry& Entry = Found.Entries[Found.Entries.FindOrAdd(FString(Key))];
    // Replaces the whole list, never appends, and takes the array over from the caller.
    Entry.Values = static_cast<TArray<FString>&&>(Values);
    Entry.bList = bList;
    Entry.Source.Reset();
    return true;
}

bool FConfigCacheIni::SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename)
{
    TArray<FString> Values;
    Values.Add(FString(Value));
    return SetValues(Section, Key, static_cast<TArray<FString>&&>(Values), false, Filename);
}

bool FConfigCacheIni::SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename)
{
    return SetString(Section, Key, Value ? TEXT("True") : TEXT("False"), Filename);
}

bool FConfigCacheIni::SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename)
{
    return SetString(Section, Key, *FString::Printf(TEXT("%d"), Value), Filename);
}

bool FConfigCacheIni::SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename)
{
    // 17 significant digits read back to the same double.
    return SetString(Section, Key, *FString::Printf(TEXT("%.17g"), Value), Filename);
}

bool FConfigCacheIni::SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Values,
                               const FString& Filename)
{
    // An entry must never be left without values, so storing an empty array means removing the
    // key. The result is true even if there was no key to remove.
    if (Values.IsEmpty())
    {
        RemoveKey(Section, Key, Filename);
        return true;
    }
    // SetValues takes over the array it is given, so a copy is handed in and the caller's array
    // stays intact.
    TArray<FString> Copy(Values);
    return SetValues(Section, Key, static_cast<TArray<FString>&&>(Copy), true, Filename);
}

bool FConfigCacheIni::RemoveKey(const TCHAR* Section, const TCHAR* Key, const FString& Filename)
{
    // The cache owns every section it finds; only the lookup is shared with the getters.
    FConfigSection* Found = const_cast<FConfigSection*>(FindSection(Section, Filename));
    const int32 EntryIndex = Found ? Found->Entries.Find(Key, FCString::Strlen(Key)) : INDEX_NONE;
    if (EntryIndex == INDEX_NONE)
    {
        return false;
    }
    // Only the entry goes. A section that loses its last key remains, and WriteToText still writes
    // its header.
    Found->Entries.RemoveAt(EntryIndex);
    return true;
}

// Merges the text into what the file already holds: keys the text does not mention keep their
// values. The file is created even when the text holds no usable line, so HasFile is true
// afterwards.
FConfigLoadResult FConfigCacheIni::LoadText(const FString& Filename, const TCHAR* Text, int32 Length,
                                            const FString& SourceName)
{
    FConfigFile& File = FindOrAddFile(Filename);
    // The sink keeps references to File and SourceName, which both live until Parse has returned.
    FConfigCacheSink Sink(File, SourceName);
    const FIniParseResult Parsed = FIniParser::Parse(Text, Length, Sink);
    FConfigLoadResult Result;
    Result.bFileFound = true;
    Result.NumLines = Parsed.NumLines;
    Result.NumBadLines = Parsed.NumBadLines;
    Result.FirstBadLine = Parsed.FirstBadLine;
    return Result;
}

FConfigLoadResult FConfigCacheIni::LoadFromText(const FString& Filename, const FString& Text)
{
    return LoadText(Filename, *Text, Text.Len(), Filename);
}

// Only a completed read reaches the cache. For a missing or unreadable file nothing is changed, no
// entry for Filename is created, and a default-constructed result is returned.
FConfigLoadResult FConfigCacheIni::LoadFile(const FString& Filename, const FString& Path)
{
    FString Text;
    switch (FConfigFileText::Read(Path, Text))
    {
    case EConfigFileRead::Done:
        // Path goes in as the source name, so warnings about bad lines and GetSourceName point to
        // the file on disk, not to the cache name.
        return LoadText(Filename, *Text, Text.Len(), Path);
    case EConfigFileRead::Missing:
        CORE_LOG(LogConfig, Log, TEXT("No file at %s; %s keeps the values it has"), *Path, *Filename);
        break;
    case EConfigFileRead::Failed:
        CORE_LOG(LogConfig, Warning,
                 TEXT("Could not read %s (unreadable, or larger than %lld bytes); %s keeps the values it has"), *Path,
                 static_cast<long long>(FConfigFileText::MaxBytes), *Filename);
        break;
    }
    return FConfigLoadResult();
}

// An unknown file and a file without sections both give empty text; HasFile tells them apart.
FString FConfigCacheIni::WriteToText(const FString& Filename) const
{
    const FConfigFile* File = FindFile(Filename);
    return File ? FConfigFileWriter::Write(*File) : FString();
}

bool FConfigCacheIni::HasFile(const FString& Filename) const
{
    return FindFile(Filename) != nullptr;
}

bool FConfigCacheIni::UnloadFile(const FString& Filename)
{
    for (int32 Index = 0; Index < Files.Num(); ++Index)
    {
        if (Files[Index]->Name == Filename)
        {
            // Freed before RemoveAt, because the array slot holds the pointer needed to free it.
            // Every pointer the lookups gave into this file is invalid from here on.
            DeleteWithFMemory(Files[Index]);
            Files.RemoveAt(Index);
            return true;
        }
    }
    return false;
}

bool FConfigCacheIni::GetSectionNames(const FString& Filename, TArray<FString>& SectionNames) const
{
    // Cleared before the lookup, so a false result never leaves names from an earlier call in the
    // array.
    SectionNames.Empty();
    const FConfigFile* File = FindFile(Filename);
    if (!File)
    {
        return false;
    }
    for (const FConfigSection& Section : File->Sections)
    {
        SectionNames.Add(Section.Name);
    }
    return true;
}

// False means there is no such section; true with an empty array means the section exists but has
// no keys.
bool FConfigCacheIni::GetKeyNames(const TCHAR* Section, TArray<FString>& KeyNames, const FString& Filename) const
{
    KeyNames.Empty();
    const FConfigSection* Found = FindSection(Section, Filename);
    if (!Found)
    {
        return false;
    }
    for (const FConfigEntry& Entry : Found->Entries)
    {
        KeyNames.Add(Entry.Name);
    }
    return true;
}
