#include "Config/ConfigCacheIni.h"

#include "Config/ConfigFile.h"
#include "Config/IniParser.h"
#include "HAL/Memory.h"
#include "Logging/LogMacros.h"

#include <charconv>
#include <cstdio>
#include <limits>

DEFINE_LOG_CATEGORY_STATIC(LogConfig, Log, VeryVerbose);

FConfigCacheIni* GConfig = nullptr;
FString GEngineIni;

uint32 ConfigNames::HashIgnoreCase(const TCHAR* Text, int32 Length)
{
    uint32 Hash = 2166136261u;
    for (int32 Index = 0; Index < Length; ++Index)
    {
        Hash = (Hash ^ FChar::ToLower(Text[Index])) * 16777619u;
    }
    return Hash;
}

bool ConfigNames::EqualsIgnoreCase(const FString& Name, const TCHAR* Text, int32 Length)
{
    if (Name.Len() != Length)
    {
        return false;
    }
    const TCHAR* const NameText = *Name;
    for (int32 Index = 0; Index < Length; ++Index)
    {
        if (FChar::ToLower(NameText[Index]) != FChar::ToLower(Text[Index]))
        {
            return false;
        }
    }
    return true;
}

namespace
{
// Files larger than this are refused rather than read: no configuration is that big, and the
// text length must fit in an int32 after decoding.
constexpr int64 MaxFileBytes = int64(256) * 1024 * 1024;
// How much of a bad line a warning quotes.
constexpr int32 MaxQuotedChars = 80;

const TCHAR* OrEmpty(const TCHAR* Text)
{
    return Text ? Text : TEXT("");
}

class FCacheSink final : public IIniParserSink
{
public:
    FCacheSink(FConfigFile& InFile, const FString& InSourceName) : File(InFile), SourceName(InSourceName) {}

    void OnSection(const FString& Section) override { CurrentSection = File.Sections.FindOrAdd(Section); }

    void OnValue(const FString& Key, FString&& Value, bool bAppend) override
    {
        check(CurrentSection != INDEX_NONE);
        FConfigSection& Section = File.Sections[CurrentSection];
        FConfigEntry& Entry = Section.Entries[Section.Entries.FindOrAdd(Key)];
        if (bAppend)
        {
            Entry.bList = true;
        }
        else
        {
            Entry.Values.Reset();
            Entry.bList = false;
        }
        Entry.Values.Add(static_cast<FString&&>(Value));
    }

    void OnBadLine(int32 LineNumber, const TCHAR* Problem, const TCHAR* Line, int32 LineLength) override
    {
        // The quote stops at the first 0 code unit: the log message is terminated text.
        int32 Quoted = 0;
        while (Quoted < LineLength && Quoted < MaxQuotedChars && Line[Quoted] != 0)
        {
            ++Quoted;
        }
        const FString Excerpt(Line, Quoted);
        CORE_LOG(LogConfig, Warning, TEXT("%s:%d: %s; line skipped: \"%s%s\""), *SourceName, LineNumber, Problem,
                 *Excerpt, Quoted < LineLength ? TEXT("...") : TEXT(""));
    }

private:
    FConfigFile& File;
    const FString& SourceName;
    int32 CurrentSection = INDEX_NONE; // the parser sends no value before a section
};

bool ContainsLineBreak(const TCHAR* Text)
{
    for (; *Text; ++Text)
    {
        if (*Text == TEXT('\n') || *Text == TEXT('\r'))
        {
            return true;
        }
    }
    return false;
}

bool HasOuterBlanks(const TCHAR* Text, int32 Length)
{
    return Length > 0 && (FChar::IsWhitespace(Text[0]) || FChar::IsWhitespace(Text[Length - 1]));
}

bool IsWritableSection(const TCHAR* Section)
{
    const int32 Length = FCString::Strlen(Section);
    return Length > 0 && !HasOuterBlanks(Section, Length) && !ContainsLineBreak(Section) &&
           !FCString::Strchr(Section, TEXT(']'));
}

bool IsWritableKey(const TCHAR* Key)
{
    const int32 Length = FCString::Strlen(Key);
    return Length > 0 && !HasOuterBlanks(Key, Length) && !ContainsLineBreak(Key) && !FCString::Strchr(Key, TEXT('=')) &&
           Key[0] != TEXT('+') && Key[0] != TEXT(';') && Key[0] != TEXT('#') && Key[0] != TEXT('[');
}

bool ParseBool(const FString& Text, bool& Value)
{
    static const TCHAR* const TrueWords[] = {TEXT("true"), TEXT("yes"), TEXT("on"), TEXT("1")};
    static const TCHAR* const FalseWords[] = {TEXT("false"), TEXT("no"), TEXT("off"), TEXT("0")};
    const FString Trimmed = Text.TrimStartAndEnd();
    for (const TCHAR* Word : TrueWords)
    {
        if (Trimmed.Equals(Word, ESearchCase::IgnoreCase))
        {
            Value = true;
            return true;
        }
    }
    for (const TCHAR* Word : FalseWords)
    {
        if (Trimmed.Equals(Word, ESearchCase::IgnoreCase))
        {
            Value = false;
            return true;
        }
    }
    return false;
}

bool ParseInt(const FString& Text, int32& Value)
{
    const FString Trimmed = Text.TrimStartAndEnd();
    const TCHAR* Cursor = *Trimmed;
    const TCHAR* const End = Cursor + Trimmed.Len();
    bool bNegative = false;
    if (Cursor < End && (*Cursor == TEXT('+') || *Cursor == TEXT('-')))
    {
        bNegative = *Cursor == TEXT('-');
        ++Cursor;
    }
    uint32 Base = 10;
    if (End - Cursor > 2 && Cursor[0] == TEXT('0') && (Cursor[1] == TEXT('x') || Cursor[1] == TEXT('X')))
    {
        Base = 16;
        Cursor += 2;
    }
    if (Cursor == End)
    {
        return false;
    }
    // Accumulate the magnitude in 64 bits and stop as soon as it cannot fit, so no digit string
    // overflows.
    const uint64 Limit = bNegative ? uint64(std::numeric_limits<int32>::max()) + 1 : std::numeric_limits<int32>::max();
    uint64 Magnitude = 0;
    for (; Cursor < End; ++Cursor)
    {
        uint32 Digit;
        const TCHAR Character = *Cursor;
        if (FChar::IsDigit(Character))
        {
            Digit = Character - TEXT('0');
        }
        else if (Base == 16 && FChar::IsHexDigit(Character))
        {
            Digit = FChar::ToLower(Character) - TEXT('a') + 10;
        }
        else
        {
            return false;
        }
        Magnitude = Magnitude * Base + Digit;
        if (Magnitude > Limit)
        {
            return false;
        }
    }
    Value = bNegative ? static_cast<int32>(-static_cast<int64>(Magnitude)) : static_cast<int32>(Magnitude);
    return true;
}

bool ParseDouble(const FString& Text, double& Value)
{
    const FString Trimmed = Text.TrimStartAndEnd();
    // Numbers are ASCII; copying to bytes lets the locale-free std::from_chars do the reading.
    constexpr int32 MaxChars = 512;
    char Buffer[MaxChars];
    const TCHAR* Source = *Trimmed;
    int32 Length = Trimmed.Len();
    if (Length > 0 && Source[0] == TEXT('+'))
    {
        ++Source;
        --Length;
        if (Length > 0 && (Source[0] == TEXT('-') || Source[0] == TEXT('+')))
        {
            return false;
        }
    }
    if (Length == 0 || Length >= MaxChars)
    {
        return false;
    }
    for (int32 Index = 0; Index < Length; ++Index)
    {
        if (Source[Index] == 0 || Source[Index] > 0x7F)
        {
            return false;
        }
        Buffer[Index] = static_cast<char>(Source[Index]);
    }
    double Parsed = 0.0;
    const std::from_chars_result Result = std::from_chars(Buffer, Buffer + Length, Parsed);
    if (Result.ec != std::errc() || Result.ptr != Buffer + Length)
    {
        return false;
    }
    Value = Parsed;
    return true;
}
} // namespace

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

FConfigFile& FConfigCacheIni::FindOrAddFile(const FString& Filename)
{
    if (const FConfigFile* Existing = FindFile(Filename))
    {
        return *const_cast<FConfigFile*>(Existing);
    }
    FConfigFile* File = NewWithFMemory<FConfigFile>();
    File->Name = Filename;
    Files.Add(File);
    return *File;
}

const TArray<FString>* FConfigCacheIni::FindValues(const TCHAR* Section, const TCHAR* Key,
                                                   const FString& Filename) const
{
    const FConfigFile* File = FindFile(Filename);
    if (!File)
    {
        return nullptr;
    }
    const int32 SectionIndex = File->Sections.Find(OrEmpty(Section), FCString::Strlen(Section));
    if (SectionIndex == INDEX_NONE)
    {
        return nullptr;
    }
    const FConfigSection& Found = File->Sections[SectionIndex];
    const int32 EntryIndex = Found.Entries.Find(OrEmpty(Key), FCString::Strlen(Key));
    return EntryIndex == INDEX_NONE ? nullptr : &Found.Entries[EntryIndex].Values;
}

bool FConfigCacheIni::GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename) const
{
    const TArray<FString>* Values = FindValues(Section, Key, Filename);
    if (!Values)
    {
        return false;
    }
    Value = Values->Last();
    return true;
}

bool FConfigCacheIni::GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename) const
{
    const TArray<FString>* Values = FindValues(Section, Key, Filename);
    return Values && ParseBool(Values->Last(), Value);
}

bool FConfigCacheIni::GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename) const
{
    const TArray<FString>* Values = FindValues(Section, Key, Filename);
    return Values && ParseInt(Values->Last(), Value);
}

bool FConfigCacheIni::GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename) const
{
    const TArray<FString>* Values = FindValues(Section, Key, Filename);
    return Values && ParseDouble(Values->Last(), Value);
}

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

bool FConfigCacheIni::SetValues(const TCHAR* Section, const TCHAR* Key, TArray<FString>&& Values, bool bList,
                                const FString& Filename)
{
    if (!IsWritableSection(OrEmpty(Section)) || !IsWritableKey(OrEmpty(Key)))
    {
        CORE_LOG(LogConfig, Warning, TEXT("%s: refused to set [%s] %s: the name cannot be written to an INI file"),
                 *Filename, OrEmpty(Section), OrEmpty(Key));
        return false;
    }
    FConfigFile& File = FindOrAddFile(Filename);
    FConfigSection& Found = File.Sections[File.Sections.FindOrAdd(FString(Section))];
    FConfigEntry& Entry = Found.Entries[Found.Entries.FindOrAdd(FString(Key))];
    Entry.Values = static_cast<TArray<FString>&&>(Values);
    Entry.bList = bList;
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
    if (Values.IsEmpty())
    {
        RemoveKey(Section, Key, Filename);
        return true;
    }
    TArray<FString> Copy(Values);
    return SetValues(Section, Key, static_cast<TArray<FString>&&>(Copy), true, Filename);
}

bool FConfigCacheIni::RemoveKey(const TCHAR* Section, const TCHAR* Key, const FString& Filename)
{
    FConfigFile* File = const_cast<FConfigFile*>(FindFile(Filename));
    if (!File)
    {
        return false;
    }
    const int32 SectionIndex = File->Sections.Find(OrEmpty(Section), FCString::Strlen(Section));
    if (SectionIndex == INDEX_NONE)
    {
        return false;
    }
    FConfigSection& Found = File->Sections[SectionIndex];
    const int32 EntryIndex = Found.Entries.Find(OrEmpty(Key), FCString::Strlen(Key));
    if (EntryIndex == INDEX_NONE)
    {
        return false;
    }
    Found.Entries.RemoveAt(EntryIndex);
    return true;
}

FConfigLoadResult FConfigCacheIni::LoadText(const FString& Filename, const TCHAR* Text, int32 Length,
                                            const FString& SourceName)
{
    FConfigFile& File = FindOrAddFile(Filename);
    FCacheSink Sink(File, SourceName);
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

FConfigLoadResult FConfigCacheIni::LoadFile(const FString& Filename, const FString& Path)
{
    FConfigLoadResult Missing;
    FILE* Stream = std::fopen(Path.ToUtf8().Get(), "rb");
    if (!Stream)
    {
        CORE_LOG(LogConfig, Log, TEXT("No file at %s; %s keeps the values it has"), *Path, *Filename);
        return Missing;
    }

    // Read in chunks rather than trusting a size taken up front: the file may be a pipe or change.
    char* Bytes = nullptr;
    int64 Count = 0;
    int64 Capacity = 0;
    bool bFailed = false;
    for (;;)
    {
        if (Count == Capacity)
        {
            if (Capacity >= MaxFileBytes)
            {
                bFailed = true;
                break;
            }
            Capacity = Capacity ? Capacity * 2 : 64 * 1024;
            Bytes = static_cast<char*>(FMemory::Realloc(Bytes, static_cast<SIZE_T>(Capacity)));
        }
        const SIZE_T Read = std::fread(Bytes + Count, 1, static_cast<SIZE_T>(Capacity - Count), Stream);
        Count += static_cast<int64>(Read);
        if (Read == 0)
        {
            bFailed = std::ferror(Stream) != 0;
            break;
        }
    }
    std::fclose(Stream);

    if (bFailed)
    {
        FMemory::Free(Bytes);
        CORE_LOG(LogConfig, Warning,
                 TEXT("Could not read %s (unreadable, or larger than %lld bytes); %s keeps the "
                      "values it has"),
                 *Path, static_cast<long long>(MaxFileBytes), *Filename);
        return Missing;
    }
    const FString Text = FString::FromUtf8(Bytes, static_cast<int32>(Count));
    FMemory::Free(Bytes);
    return LoadText(Filename, *Text, Text.Len(), Path);
}

FString FConfigCacheIni::WriteToText(const FString& Filename) const
{
    FString Text;
    const FConfigFile* File = FindFile(Filename);
    if (!File)
    {
        return Text;
    }
    for (const FConfigSection& Section : File->Sections)
    {
        if (!Text.IsEmpty())
        {
            Text += TEXT("\n");
        }
        Text += TEXT("[");
        Text += Section.Name;
        Text += TEXT("]\n");
        for (const FConfigEntry& Entry : Section.Entries)
        {
            for (const FString& Value : Entry.Values)
            {
                if (Entry.bList)
                {
                    Text += TEXT("+");
                }
                Text += Entry.Name;
                Text += TEXT("=");
                Text += FIniParser::NeedsQuotes(Value) ? FIniParser::Quote(Value) : Value;
                Text += TEXT("\n");
            }
        }
    }
    return Text;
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
            DeleteWithFMemory(Files[Index]);
            Files.RemoveAt(Index);
            return true;
        }
    }
    return false;
}

bool FConfigCacheIni::GetSectionNames(const FString& Filename, TArray<FString>& SectionNames) const
{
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

bool FConfigCacheIni::GetKeyNames(const TCHAR* Section, TArray<FString>& KeyNames, const FString& Filename) const
{
    KeyNames.Empty();
    const FConfigFile* File = FindFile(Filename);
    if (!File)
    {
        return false;
    }
    const int32 SectionIndex = File->Sections.Find(OrEmpty(Section), FCString::Strlen(Section));
    if (SectionIndex == INDEX_NONE)
    {
        return false;
    }
    for (const FConfigEntry& Entry : File->Sections[SectionIndex].Entries)
    {
        KeyNames.Add(Entry.Name);
    }
    return true;
}
