/*
 * Hashes and compares names without regard to letter case; both lower characters with the same
 * function, so equal names have equal hashes, which TConfigNamedItems::Find relies on.
 */
#include "Config/ConfigFile.h"

#include "Strings/Char.h"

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
    // Equal lengths keep the loop inside both texts.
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
