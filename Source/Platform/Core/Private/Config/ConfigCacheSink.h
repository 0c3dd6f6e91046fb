// FConfigCacheSink: what the INI parser tells it goes into one named file of the cache, section by
// section; a bad line becomes a warning on LogConfig that names the source and the line.
//
//   FConfigCacheSink Sink(File, TEXT("Engine.ini"));
//   FIniParser::Parse(Text, Length, Sink);
#pragma once

#include "Config/ConfigFile.h"
#include "Config/IniParser.h"

class FConfigCacheSink final : public IIniParserSink
{
public:
    // Both must outlive the sink.
    FConfigCacheSink(FConfigFile& InFile, const FString& InSourceName) : File(InFile), SourceName(InSourceName) {}

    void OnSection(const FString& Section) override { CurrentSection = File.Sections.FindOrAdd(Section); }
    void OnValue(const FString& Key, FString&& Value, bool bAppend) override;
    void OnBadLine(int32 LineNumber, const TCHAR* Problem, const TCHAR* Line, int32 LineLength) override;

private:
    FConfigFile& File;
    const FString& SourceName;
    int32 CurrentSection = INDEX_NONE; // the parser sends no value before a section
};
