// Which section and key names the cache may set: only names that WriteToText can write as an INI line
// that reads back to the same name. Loading is not limited by these rules; the parser decides there.
#pragma once

#include "CoreTypes.h"

namespace ConfigNameRules
{
// Not empty, no outer blanks, no line break, no ']'. Null is empty.
bool IsWritableSection(const TCHAR* Section);
// Not empty, no outer blanks, no line break, no '=', and not starting with '+', ';', '#' or '['.
bool IsWritableKey(const TCHAR* Key);
} // namespace ConfigNameRules
