/*
 * Converts verbosity levels to and from text through one table, which also supplies the list of
 * accepted words.
 */
#include "Logging/LogVerbosity.h"

#include "Strings/Char.h"
#include "Strings/String.h"

namespace
{
struct FVerbosityName
{
    const TCHAR* Name;
    ELogVerbosity::Type Verbosity;
};

// ToString uses the level as an index here, so a new level must go at its numeric position, ahead
// of "All".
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
    // Only a single digit counts: "3" gives the level with value 3, while "8" and "12" fall
    // through to the names, match none and return false with OutVerbosity untouched.
    if (Text[0] >= TEXT('0') && Text[0] <= TEXT('7') && Text[1] == 0)
    {
        OutVerbosity = static_cast<Type>(Text[0] - TEXT('0'));
        return true;
    }
    for (const FVerbosityName& Entry : VerbosityNames)
    {
        if (FCString::Stricmp(Text, Entry.Name) == 0)
        {
            OutVerbosity = Entry.Verbosity;
            return true;
        }
    }
    return false;
}

const TCHAR* ELogVerbosity::DescribeAccepted()
{
    // Built once, on the first call, and kept in a static so that the returned pointer outlives
    // the call.
    static const FString Description = [] {
        FString Words;
        for (const FVerbosityName& Entry : VerbosityNames)
        {
            Words += Entry.Name;
            Words += TEXT(", ");
        }
        Words += TEXT("or a digit 0 to 7");
        return Words;
    }();
    return *Description;
}
