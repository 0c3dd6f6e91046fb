/*
 * Reads text as a flag: three words match in any case, otherwise a nonzero leading number is true,
 * so "off" gives false.
 */
#include "Strings/ToBoolHelper.h"

#include "Strings/Char.h"
#include "Strings/WidePlatformString.h"

bool FToBoolHelper::FromCStringWide(const TCHAR* String)
{
    if (!String)
    {
        return false;
    }
    if (FCString::Stricmp(String, TEXT("true")) == 0 || FCString::Stricmp(String, TEXT("yes")) == 0 ||
        FCString::Stricmp(String, TEXT("on")) == 0)
    {
        return true;
    }
    return FGenericWidePlatformString::Atof(String) != 0.0;
}
