// How much a log message matters, from Fatal (always shown, then the process stops) down to
// VeryVerbose (tracing). A category admits a message when the message's verbosity is at most the
// category's current verbosity, so a larger number means chattier.
//
//   ELogVerbosity::Type Level;
//   if (ELogVerbosity::FromString(TEXT("warning"), Level)) { ... } // Level == ELogVerbosity::Warning
#pragma once

#include "CoreTypes.h"

namespace ELogVerbosity
{
enum Type : uint8
{
    NoLogging = 0,
    Fatal = 1,
    Error = 2,
    Warning = 3,
    Display = 4,
    Log = 5,
    Verbose = 6,
    VeryVerbose = 7,
    All = VeryVerbose,
};

// The enumerator's name ("Warning"); a value outside the enumeration gives "Unknown". The text is
// static and never freed.
const TCHAR* ToString(Type Verbosity);

// Accepts an enumerator name in any letter case ("warning", "VERYVERBOSE", "All") or a single digit
// 0-7. Anything else, a null pointer included, answers false and leaves OutVerbosity untouched.
bool FromString(const TCHAR* Text, Type& OutVerbosity);

// What FromString accepts, for a message to someone who typed something else:
// "NoLogging, Fatal, ..., All, or a digit 0 to 7". Static text, never freed.
const TCHAR* DescribeAccepted();
} // namespace ELogVerbosity
