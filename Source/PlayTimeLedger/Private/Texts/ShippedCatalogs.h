// The catalogs of Config/Localization, built into the library (ShippedCatalogs.cpp.in): the language
// ("de", "zh-Hans") and the file's UTF-8 text, which the core's config reader reads.
#pragma once

#include "CoreTypes.h"

struct FShippedCatalog
{
    const char* Language;
    const char* Text;
};

extern const FShippedCatalog ShippedCatalogs[];
extern const int32 NumShippedCatalogs;
