#include "Logging/LogVerbosity.h"

namespace
{
struct FVerbosityName
{
    const TCHAR* Name;
    ELogVerbosity::Type Verbosity;
};

constexpr FVerbosityName VerbosityNames[] = {
    {TEXT("NoLogging"), ELogVerbosity::NoLogging},
    {TEXT("Fatal"), ELogVerbosity::Fatal},
    {TEXT("Error"), ELogVerbosity::Error},
    {TEXT("Warning"), ELogVerbosity::Warning},
    {TEXT("Display"), ELogVerbosity::Display},
    {TEXT("Log"), ELogVerbosity::Log},
    {TEXT("Verbose"), ELogVerbosity::Verbose},
    {TEXT("VeryVerbose"), ELogVerbosity::VeryVerbose},
    {TEXT("All"), ELogVerbosity::All},
};

// Verbosity names are ASCII, so folding ASCII letters is all the case-blindness needed; any other
// character only matches itself.
TCHAR FoldAscii(TCHAR Character)
{
    return (Character >= TEXT('A') && Character <= TEXT('Z')) ? TCHAR(Character - TEXT('A') + TEXT('a')) : Character;
}

bool EqualsIgnoringAsciiCase(const TCHAR* Text, const TCHAR* Name)
{
    for (; *Name; ++Text, ++Name)
    {
        if (FoldAscii(*Text) != FoldAscii(*Name))
        {
            return false; // also stops at the end of a shorter Text
        }
    }
    return *Text == 0;
}
} // namespace

const TCHAR* ELogVerbosity::ToString(Type Verbosity)
{
    // The table holds every enumerator in order before the "All" alias.
    return Verbosity <= VeryVerbose ? VerbosityNames[Verbosity].Name : TEXT("Unknown");
}

bool ELogVerbosity::FromString(const TCHAR* Text, Type& OutVerbosity)
{
    if (!Text)
    {
        return false;
    }
    if (Text[0] >= TEXT('0') && Text[0] <= TEXT('7') && Text[1] == 0)
    {
        OutVerbosity = static_cast<Type>(Text[0] - TEXT('0'));
        return true;
    }
    for (const FVerbosityName& Entry : VerbosityNames)
    {
        if (EqualsIgnoringAsciiCase(Text, Entry.Name))
        {
            OutVerbosity = Entry.Verbosity;
            return true;
        }
    }
    return false;
}
