/*
 * Checks the path of a log message from CORE_LOG to the output devices, including the abort after
 * a fatal one. A message must pass the category's compile-time maximum and then its current
 * verbosity before its arguments are evaluated and the text is formatted. Counting calls made
 * inside the arguments shows whether that happened, and a scoped capture on GLog shows what was
 * delivered. The category and the counter are shared by the tests, so the fixture resets them.
 * Fatal messages end the process and are therefore tested in a child process.
 */
#include "Logging/LogMacros.h"
#include "Logging/OutputDeviceMemory.h"
#include "Logging/OutputDeviceRedirector.h"

#include "Platform/Core/Strings/StringPrinters.h"

#include <gtest/gtest.h>

#include <cstdio>

// The maximum is Verbose, one step below VeryVerbose, which leaves one level that can never be
// logged through this category.
DEFINE_LOG_CATEGORY_STATIC(LogMacrosTest, Log, Verbose);
// With NoLogging as both default and maximum, Fatal is the only level that still gets through.
DEFINE_LOG_CATEGORY_STATIC(LogMacrosTestSilent, NoLogging, NoLogging);

namespace
{
int32 GEvaluations = 0;
int32 CountEvaluation()
{
    return ++GEvaluations;
}

class LogMacrosTestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GEvaluations = 0;
        LogMacrosTest.ResetVerbosity();
    }
    // Tests change the verbosity of a category that outlives them, so it is put back even when an
    // assertion ends the test early.
    void TearDown() override { LogMacrosTest.ResetVerbosity(); }
};
} // namespace

TEST_F(LogMacrosTestFixture, OneCallIsOneFormattedMessageWithCategoryAndVerbosity)
{
    FScopedLogCapture Capture;
    CORE_LOG(LogMacrosTest, Warning, TEXT("Bad user [%s] after %d tries"), TEXT("Ann"), 3);
    CORE_LOG(LogMacrosTest, Log, TEXT("plain"));
    // The text goes through the formatter even without arguments, so a literal percent sign must
    // be doubled.
    CORE_LOG(LogMacrosTest, Error, TEXT("100%% sure"));

    const TArray<FLogLine> Lines = Capture.Lines();
    ASSERT_EQ(Lines.Num(), 3);
    EXPECT_EQ(Lines[0].Text, FString(TEXT("Bad user [Ann] after 3 tries")));
    EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
    EXPECT_EQ(Lines[0].Category, FName(TEXT("LogMacrosTest")));
    EXPECT_EQ(Lines[1].Text, FString(TEXT("plain")));
    EXPECT_EQ(Lines[1].Verbosity, ELogVerbosity::Log);
    EXPECT_EQ(Lines[2].Text, FString(TEXT("100% sure")));
}

TEST_F(LogMacrosTestFixture, ArgumentsAreEvaluatedOnlyWhenTheMessageIsAdmitted)
{
    FScopedLogCapture Capture;
    // The three calls below are admitted in order of severity. At Log, for example, the Warning
    // and Log calls pass and the Verbose one does not, giving two evaluations and two lines.
    const struct
    {
        ELogVerbosity::Type Current;
        int32 ExpectedEvaluations; // of a Warning, a Log and a Verbose call
    } Cases[] = {
        {ELogVerbosity::NoLogging, 0}, {ELogVerbosity::Error, 0},   {ELogVerbosity::Warning, 1},
        {ELogVerbosity::Log, 2},       {ELogVerbosity::Verbose, 3},
    };
    for (const auto& Case : Cases)
    {
        LogMacrosTest.SetVerbosity(Case.Current);
        GEvaluations = 0;
        // The capture spans all rows, so lines of the previous row must go before the next count.
        Capture.Clear();
        CORE_LOG(LogMacrosTest, Warning, TEXT("%d"), CountEvaluation());
        CORE_LOG(LogMacrosTest, Log, TEXT("%d"), CountEvaluation());
        CORE_LOG(LogMacrosTest, Verbose, TEXT("%d"), CountEvaluation());
        EXPECT_EQ(GEvaluations, Case.ExpectedEvaluations) << int(Case.Current);
        EXPECT_EQ(Capture.Lines().Num(), Case.ExpectedEvaluations) << int(Case.Current);
    }
}

TEST_F(LogMacrosTestFixture, MessagesAboveTheCompileTimeMaximumCompileAway)
{
    FScopedLogCapture Capture;
    // The runtime verbosity cannot exceed the compile-time maximum, and the call is not even
    // compiled in: the argument is never evaluated.
    LogMacrosTest.SetVerbosity(ELogVerbosity::VeryVerbose);
    EXPECT_EQ(LogMacrosTest.GetVerbosity(), ELogVerbosity::Verbose);
    CORE_LOG(LogMacrosTest, VeryVerbose, TEXT("%d"), CountEvaluation());
    EXPECT_EQ(GEvaluations, 0);
    EXPECT_FALSE(CORE_LOG_ACTIVE(LogMacrosTest, VeryVerbose));
    static_assert(!FLogDispatch::IsCompiledIn(ELogVerbosity::VeryVerbose, ELogVerbosity::Verbose));
    // Fatal is compiled in even for a category whose maximum is NoLogging.
    static_assert(FLogDispatch::IsCompiledIn(ELogVerbosity::Fatal, ELogVerbosity::NoLogging));

    CORE_LOG(LogMacrosTestSilent, Error, TEXT("%d"), CountEvaluation());
    EXPECT_EQ(GEvaluations, 0);
    EXPECT_EQ(Capture.Lines().Num(), 0);
}

TEST_F(LogMacrosTestFixture, ActiveMatchesWhatTheLogCallWouldDo)
{
    LogMacrosTest.SetVerbosity(ELogVerbosity::Warning);
    EXPECT_TRUE(CORE_LOG_ACTIVE(LogMacrosTest, Fatal));
    EXPECT_TRUE(CORE_LOG_ACTIVE(LogMacrosTest, Error));
    EXPECT_TRUE(CORE_LOG_ACTIVE(LogMacrosTest, Warning));
    EXPECT_FALSE(CORE_LOG_ACTIVE(LogMacrosTest, Display));
    EXPECT_FALSE(CORE_LOG_ACTIVE(LogMacrosTest, Verbose));
    EXPECT_TRUE(CORE_LOG_ACTIVE(LogMacrosTestSilent, Fatal)); // fatal is never suppressed
    EXPECT_FALSE(CORE_LOG_ACTIVE(LogMacrosTestSilent, Error));
}

TEST_F(LogMacrosTestFixture, UsableAsASingleStatement)
{
    FScopedLogCapture Capture;
    const bool bFlag = false;
    // The unbraced if and else need the macro plus its semicolon to form exactly one statement;
    // otherwise the else would not attach to this if.
    if (bFlag)
        CORE_LOG(LogMacrosTest, Log, TEXT("then"));
    else
        CORE_LOG(LogMacrosTest, Log, TEXT("else"));
    EXPECT_EQ(Capture.Texts(), TArray<FString>{FString(TEXT("else"))});
}

namespace
{
// Holds lines back until Flush, so a fatal message is only seen if the devices were flushed.
class FHoldingDevice : public FOutputDevice
{
public:
    void Serialize(const TCHAR* Text, ELogVerbosity::Type, const FName&) override { Held += Text; }
    // Prints to stderr because that is the stream a death test matches against.
    void Flush() override
    {
        std::fprintf(stderr, "flushed: %s\n", Held.ToUtf8().Get());
        Held.Reset();
    }
    FString Held;
};

// The attribute holds only because a Fatal CORE_LOG does not return. For the same reason the local
// device is never removed from GLog.
[[noreturn]] void LogFatalThroughHoldingDevice()
{
    FHoldingDevice Device;
    GLog->AddOutputDevice(&Device);
    CORE_LOG(LogMacrosTest, Fatal, TEXT("cannot go on: %d"), 42);
}

[[noreturn]] void LogFatalWithoutDevices()
{
    CORE_LOG(LogMacrosTestSilent, Fatal, TEXT("nobody listens: %s"), TEXT("still shown"));
}
} // namespace

TEST(LogMacrosDeathTest, FatalWritesFlushesAndAborts)
{
    // This style starts the test program afresh for the dying statement instead of carrying on
    // from a plain fork, which suits a program whose other tests start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(LogFatalThroughHoldingDevice(), "flushed: cannot go on: 42");
}

TEST(LogMacrosDeathTest, FatalReachesStderrWhenThereAreNoDevices)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The case needs an empty GLog, so a device left registered by another test would invalidate
    // it.
    ASSERT_FALSE(GLog->HasOutputDevices());
    EXPECT_DEATH(LogFatalWithoutDevices(), "LogMacrosTestSilent: Fatal: nobody listens: still shown");
}
