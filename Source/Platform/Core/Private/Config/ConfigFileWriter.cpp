/*
 * Writes sections and entries in their stored order, one line per value, so a list of three values
 * becomes three "+Key=" lines.
 */
#include "Config/ConfigFileWriter.h"

#include "Config/IniParser.h"

FString FConfigFileWriter::Write(const FConfigFile& File)
{
    FString Text;
    for (const FConfigSection& Section : File.Sections)
    {
        // Text is empty only before the first section, so blank lines stand between sections and
        // never lead.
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
