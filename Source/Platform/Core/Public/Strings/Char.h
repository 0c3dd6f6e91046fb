// Character classes and null-terminated text helpers for TCHAR (UTF-16 code units). Classes and case
// mapping are ASCII only, so they are locale-free and give the same answer on every machine.
//
//   if (FCString::Strnicmp(Cursor, TEXT("DUMP"), 4) == 0 && !FChar::IsAlnum(Cursor[4])) { ... }
//
// FCString treats a null pointer as empty text. Lengths and counts are int32; text longer than
// INT32_MAX code units is not supported.
#pragma once

#include "CoreTypes.h"

struct FChar
{
    static constexpr TCHAR ToLower(TCHAR C) { return (C >= u'A' && C <= u'Z') ? TCHAR(C + (u'a' - u'A')) : C; }
    static constexpr TCHAR ToUpper(TCHAR C) { return (C >= u'a' && C <= u'z') ? TCHAR(C - (u'a' - u'A')) : C; }
    static constexpr bool IsLower(TCHAR C) { return C >= u'a' && C <= u'z'; }
    static constexpr bool IsUpper(TCHAR C) { return C >= u'A' && C <= u'Z'; }
    // Space, tab, line feed, vertical tab, form feed and carriage return.
    static constexpr bool IsWhitespace(TCHAR C) { return C == u' ' || (C >= u'\t' && C <= u'\r'); }
    static constexpr bool IsDigit(TCHAR C) { return C >= u'0' && C <= u'9'; }
    static constexpr bool IsHexDigit(TCHAR C)
    {
        return IsDigit(C) || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
    }
    static constexpr bool IsAlpha(TCHAR C) { return IsLower(C) || IsUpper(C); }
    static constexpr bool IsAlnum(TCHAR C) { return IsAlpha(C) || IsDigit(C); }
};

struct FCString
{
    static constexpr int32 Strlen(const TCHAR* Text)
    {
        if (!Text)
        {
            return 0;
        }
        const TCHAR* End = Text;
        while (*End)
        {
            ++End;
        }
        return static_cast<int32>(End - Text);
    }

    // Negative, zero or positive as A sorts before, with or after B, by code unit value.
    static constexpr int32 Strcmp(const TCHAR* A, const TCHAR* B) { return Strncmp(A, B, MaxCount); }
    static constexpr int32 Stricmp(const TCHAR* A, const TCHAR* B) { return Strnicmp(A, B, MaxCount); }

    // Compares at most Count code units; stops early at a terminator.
    static constexpr int32 Strncmp(const TCHAR* A, const TCHAR* B, int32 Count)
    {
        A = A ? A : u"";
        B = B ? B : u"";
        for (int32 Index = 0; Index < Count; ++Index)
        {
            if (A[Index] != B[Index] || !A[Index])
            {
                return int32(A[Index]) - int32(B[Index]);
            }
        }
        return 0;
    }

    // As Strncmp with ASCII letters folded to lower case.
    static constexpr int32 Strnicmp(const TCHAR* A, const TCHAR* B, int32 Count)
    {
        A = A ? A : u"";
        B = B ? B : u"";
        for (int32 Index = 0; Index < Count; ++Index)
        {
            const TCHAR LowerA = FChar::ToLower(A[Index]);
            const TCHAR LowerB = FChar::ToLower(B[Index]);
            if (LowerA != LowerB || !LowerA)
            {
                return int32(LowerA) - int32(LowerB);
            }
        }
        return 0;
    }

    // Copies at most DestCount - 1 code units and always terminates Dest (when DestCount > 0).
    // Answers Dest.
    static TCHAR* Strncpy(TCHAR* Dest, const TCHAR* Src, int32 DestCount)
    {
        if (DestCount <= 0)
        {
            return Dest;
        }
        Src = Src ? Src : u"";
        int32 Index = 0;
        for (; Index < DestCount - 1 && Src[Index]; ++Index)
        {
            Dest[Index] = Src[Index];
        }
        Dest[Index] = 0;
        return Dest;
    }

    // First occurrence of C, or null. Searching for 0 finds the terminator.
    static constexpr const TCHAR* Strchr(const TCHAR* Text, TCHAR C)
    {
        if (!Text)
        {
            return nullptr;
        }
        for (;; ++Text)
        {
            if (*Text == C)
            {
                return Text;
            }
            if (!*Text)
            {
                return nullptr;
            }
        }
    }

    // First occurrence of Find in Text, or null; an empty Find matches at the start.
    static constexpr const TCHAR* Strstr(const TCHAR* Text, const TCHAR* Find) { return Search(Text, Find, false); }
    static constexpr const TCHAR* Stristr(const TCHAR* Text, const TCHAR* Find) { return Search(Text, Find, true); }

private:
    static constexpr int32 MaxCount = 0x7fffffff;

    static constexpr const TCHAR* Search(const TCHAR* Text, const TCHAR* Find, bool bIgnoreCase)
    {
        if (!Text)
        {
            return nullptr;
        }
        const int32 FindLen = Strlen(Find);
        for (; *Text; ++Text)
        {
            if ((bIgnoreCase ? Strnicmp(Text, Find, FindLen) : Strncmp(Text, Find, FindLen)) == 0)
            {
                return Text;
            }
        }
        return FindLen == 0 ? Text : nullptr;
    }
};
