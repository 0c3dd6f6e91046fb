/*
 * Checks the device that keeps log lines in memory and the scoped capture that attaches such a
 * device to GLog. Lines arrive either by calling the device directly or through CORE_LOG, and are
 * read back as whole records or as texts only. A category filter, where given, decides on arrival
 * what is kept.
 */
#include "Logging/OutputDeviceMemory.h"

#include "Logging/LogMacros.h"
#include "Logging/OutputDeviceRedirector.h"

#include "Platform/Core/Strings/StringPrinters.h"

#include <gtest/gtest.h>

DEFINE_LOG_CATEGORY_STATIC(LogMemoryTestA, Log, VeryVerbose);
DEFINE_LOG_CATEGORY_STATIC(LogMemoryTestB, Log, VeryVerbose);

TEST(OutputDeviceMemoryTest, KeepsTextVerbosityAndCategory)
{
    FOutputDeviceMemory Device;
    Device.Serialize(TEXT("first"), ELogVerbosity::Warning, FName(TEXT("LogMemoryTestA")));
    // Log takes no level or category, so the line is stored as Log with the category None.
    Device.Log(TEXT("reply"));
    Device.Logf(TEXT("%d users"), 3);
    ASSERT_EQ(Device.Num(), 3);

    const TArray<FLogLine> Lines = Device.GetLines();
    EXPECT_EQ(Lines[0].Text, FString(TEXT("first")));
    EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
    EXPECT_EQ(Lines[0].Category, FName(TEXT("LogMemoryTestA")));
    EXPECT_EQ(Lines[1].Verbosity, ELogVerbosity::Log);
    EXPECT_TRUE(Lines[1].Category.IsNone());
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(Device.GetTexts(),
              (TArray<FString>{FString(TEXT("first")), FString(TEXT("reply")), FString(TEXT("3 users"))}));

    Device.Clear();
    EXPECT_EQ(Device.Num(), 0);
}

TEST(OutputDeviceMemoryTest, CategoryFilterKeepsOnlyThatCategory)
{
    FOutputDeviceMemory Device(FName(TEXT("LogMemoryTestB")));
    Device.Serialize(TEXT("a"), ELogVerbosity::Log, FName(TEXT("LogMemoryTestA")));
    Device.Serialize(TEXT("b"), ELogVerbosity::Log, FName(TEXT("logmemorytestb")));
    // A line without a category does not match the filter and is dropped.
    Device.Serialize(TEXT("none"), ELogVerbosity::Log, NAME_None);
    EXPECT_EQ(Device.GetTexts(), TArray<FString>{FString(TEXT("b"))});
}

TEST(OutputDeviceMemoryTest, ScopedCaptureSeesGLogOnlyWhileItLives)
{
    CORE_LOG(LogMemoryTestA, Log, TEXT("before"));
    {
        FScopedLogCapture Outer;
        CORE_LOG(LogMemoryTestA, Log, TEXT("outer %d"), 1);
        {
            // Both captures are attached at once. The inner filter limits only Inner, so Outer
            // still receives "a" and "b".
            FScopedLogCapture Inner(FName(TEXT("LogMemoryTestB")));
            CORE_LOG(LogMemoryTestA, Warning, TEXT("a"));
            CORE_LOG(LogMemoryTestB, Error, TEXT("b"));
            EXPECT_EQ(Inner.Texts(), TArray<FString>{FString(TEXT("b"))});
            EXPECT_EQ(Inner.Lines()[0].Verbosity, ELogVerbosity::Error);
        }
        CORE_LOG(LogMemoryTestB, Log, TEXT("after inner"));
        EXPECT_EQ(Outer.Texts(), (TArray<FString>{FString(TEXT("outer 1")), FString(TEXT("a")), FString(TEXT("b")),
                                                  FString(TEXT("after inner"))}));
        Outer.Clear();
        EXPECT_TRUE(Outer.Texts().IsEmpty());
    }
    // Both captures must have detached themselves by now, and no other test may have left a device
    // behind.
    EXPECT_FALSE(GLog->HasOutputDevices());
}
