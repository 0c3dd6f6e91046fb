/*
 * Checks the conversion between verbosity levels and their names in both directions. ToString
 * gives a fixed text for values outside the range, while FromString reports failure and leaves its
 * output untouched. The last test joins the two, so a new level needs a name that both functions
 * know.
 */
#include "Logging/LogVerbosity.h"

#include "Platform/Core/Strings/StringPrinters.h"

#include <gtest/gtest.h>

TEST(LogVerbosityTest, ToStringNamesEveryLevel)
{
    // All shares its value with VeryVerbose and so prints that name. 8 is the first value past the
    // last level, and 255 stands at the far end of a byte.
    const struct
    {
        ELogVerbosity::Type Verbosity;
        const TCHAR* Expected;
    } Cases[] = {
        {ELogVerbosity::NoLogging, TEXT("NoLogging")},
        {ELogVerbosity::Fatal, TEXT("Fatal")},
        {ELogVerbosity::Error, TEXT("Error")},
        {ELogVerbosity::Warning, TEXT("Warning")},
        {ELogVerbosity::Display, TEXT("Display")},
        {ELogVerbosity::Log, TEXT("Log")},
        {ELogVerbosity::Verbose, TEXT("Verbose")},
        {ELogVerbosity::VeryVerbose, TEXT("VeryVerbose")},
        {ELogVerbosity::All, TEXT("VeryVerbose")},
        {static_cast<ELogVerbosity::Type>(8), TEXT("Unknown")},
        {static_cast<ELogVerbosity::Type>(255), TEXT("Unknown")},
    };
    for (const auto& Case : Cases)
    {
        // Wrapping both sides in FString compares the characters; two bare pointers would be
        // compared by address.
        EXPECT_EQ(FString(ELogVerbosity::ToString(Case.Verbosity)), FString(Case.Expected)) << int(Case.Verbosity);
    }
}

TEST(LogVerbosityTest, FromStringIgnoresCaseAndRejectsEverythingElse)
{
    // The whole text must match a name or a single digit from 0 to 7. Hence "3" gives Warning,
    // while "03", "8", a shortened name or a surrounding space is refused. Refused rows expect Log
    // because Parsed starts with that value and must keep it.
    const struct
    {
        const TCHAR* Text;
        bool bExpected;
        ELogVerbosity::Type Expected;
    } Cases[] = {
        {TEXT("Warning"), true, ELogVerbosity::Warning},
        {TEXT("warning"), true, ELogVerbosity::Warning},
        {TEXT("WARNING"), true, ELogVerbosity::Warning},
        {TEXT("NoLogging"), true, ELogVerbosity::NoLogging},
        {TEXT("fatal"), true, ELogVerbosity::Fatal},
        {TEXT("ERROR"), true, ELogVerbosity::Error},
        {TEXT("display"), true, ELogVerbosity::Display},
        {TEXT("log"), true, ELogVerbosity::Log},
        {TEXT("Verbose"), true, ELogVerbosity::Verbose},
        {TEXT("veryverbose"), true, ELogVerbosity::VeryVerbose},
        {TEXT("all"), true, ELogVerbosity::VeryVerbose},
        {TEXT("0"), true, ELogVerbosity::NoLogging},
        {TEXT("3"), true, ELogVerbosity::Warning},
        {TEXT("7"), true, ELogVerbosity::VeryVerbose},
        {TEXT("8"), false, ELogVerbosity::Log},
        {TEXT("03"), false, ELogVerbosity::Log},
        {TEXT("-1"), false, ELogVerbosity::Log},
        {TEXT(""), false, ELogVerbosity::Log},
        {TEXT(" Warning"), false, ELogVerbosity::Log},
        {TEXT("Warning "), false, ELogVerbosity::Log},
        {TEXT("Warn"), false, ELogVerbosity::Log},
        {TEXT("Warnings"), false, ELogVerbosity::Log},
        {TEXT("Very Verbose"), false, ELogVerbosity::Log},
        {nullptr, false, ELogVerbosity::Log},
    };
    for (const auto& Case : Cases)
    {
        ELogVerbosity::Type Parsed = ELogVerbosity::Log; // the untouched value for failures
        // The failure message of the first branch is built from Text, so the null row takes a
        // branch that does not read it.
        if (Case.Text)
        {
            EXPECT_EQ(ELogVerbosity::FromString(Case.Text, Parsed), Case.bExpected)
                << FString(Case.Text).ToUtf8().Get();
        }
        else
        {
            EXPECT_FALSE(ELogVerbosity::FromString(nullptr, Parsed));
        }
        EXPECT_EQ(Parsed, Case.Expected) << (Case.Text ? FString(Case.Text).ToUtf8().Get() : "null");
    }
}

TEST(LogVerbosityTest, EveryNameReadsBack)
{
    // The loop counts in int because a plain enum has no increment operator. It covers 0 to 7, and
    // each value is cast back before use.
    for (int Level = ELogVerbosity::NoLogging; Level <= ELogVerbosity::VeryVerbose; ++Level)
    {
        const auto Verbosity = static_cast<ELogVerbosity::Type>(Level);
        // Starting from NoLogging means that for every later level the comparison passes only if
        // FromString really wrote its result.
        ELogVerbosity::Type Parsed = ELogVerbosity::NoLogging;
        EXPECT_TRUE(ELogVerbosity::FromString(ELogVerbosity::ToString(Verbosity), Parsed));
        EXPECT_EQ(Parsed, Verbosity);
    }
}
