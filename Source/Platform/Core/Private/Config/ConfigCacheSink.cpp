#include "Config/ConfigCacheSink.h"

#include "Config/ConfigLog.h"

namespace
{
// How much of a bad line a warning quotes.
constexpr int32 MaxQuotedChars = 80;
} // namespace

void FConfigCacheSink::OnValue(const FString& Key, FString&& Value, bool bAppend)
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
    if (Entry.Source != SourceName)
    {
        Entry.Source = SourceName;
    }
}

void FConfigCacheSink::OnBadLine(int32 LineNumber, const TCHAR* Problem, const TCHAR* Line, int32 LineLength)
{
    // The quote stops at the first 0 code unit: the log message is terminated text.
    int32 Quoted = 0;
    while (Quoted < LineLength && Quoted < MaxQuotedChars && Line[Quoted] != 0)
    {
        ++Quoted;
    }
    const FString Excerpt(Line, Quoted);
    CORE_LOG(LogConfig, Warning, TEXT("%s:%d: %s; line skipped: \"%s%s\""), *SourceName, LineNumber, Problem, *Excerpt,
             Quoted < LineLength ? TEXT("...") : TEXT(""));
}
