// Writes one file of the configuration cache as INI text that the parser reads back to the same
// sections, keys and values: "+" lines for lists, quotes where a value needs them.
//
//   const FString Text = FConfigFileWriter::Write(File);
#pragma once

#include "Config/ConfigFile.h"

struct FConfigFileWriter
{
    static FString Write(const FConfigFile& File);
};
