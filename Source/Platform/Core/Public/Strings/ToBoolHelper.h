// Reads a boolean from a console word: "true", "yes" and "on" in any letter case are true, and so is
// text that reads as a non-zero number ("1", "0.5", "-2"); everything else is false, "false", "no",
// "off", "0", empty and null text included. A console word always gives an answer; the configuration
// cache reads its values strictly instead (FStrictValueParse::Bool), where "2" is no boolean.
//
//   const bool bFlag = FToBoolHelper::FromCStringWide(TEXT("Yes")); // true
#pragma once

#include "CoreTypes.h"

struct FToBoolHelper
{
    // The whole text is compared with the words; there is no trimming. The number reading is
    // FGenericWidePlatformString::Atof, so a numeric prefix counts ("2x" is true, "inf" is false).
    static bool FromCStringWide(const TCHAR* String);
};
