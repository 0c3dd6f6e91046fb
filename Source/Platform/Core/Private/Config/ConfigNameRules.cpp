/*
 * Refuses names that the parser would trim, split or take for another kind of line when reading
 * them back.
 */
#include "Config/ConfigNameRules.h"

#include "Strings/Char.h"

namespace
{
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
} // namespace

bool ConfigNameRules::IsWritableSection(const TCHAR* Section)
{
    const int32 Length = FCString::Strlen(Section);
    return Length > 0 && !HasOuterBlanks(Section, Length) && !ContainsLineBreak(Section) &&
           !FCString::Strchr(Section, TEXT(']'));
}

bool ConfigNameRules::IsWritableKey(const TCHAR* Key)
{
    // The length test comes first and stops the chain, so an empty name never reaches the
    // character tests.
    const int32 Length = FCString::Strlen(Key);
    // A key "a=b" with value "v" would read back as key "a" with value "b=v".
    return Length > 0 && !HasOuterBlanks(Key, Length) && !ContainsLineBreak(Key) && !FCString::Strchr(Key, TEXT('=')) &&
           Key[0] != TEXT('+') && Key[0] != TEXT(';') && Key[0] != TEXT('#') && Key[0] != TEXT('[');
}
