/*
 * Checks the bytes that the terminal device writes to a stdio stream: the layout of a line, its
 * UTF-8 encoding and the moment it leaves the stream's buffer. Format tests write to a temporary
 * file, flush and read it back, while the flushing test uses a pipe to see only what was really
 * pushed out. The tests open and close the streams themselves; the device is just handed one to
 * write to.
 */
#include "Logging/OutputDeviceTerminal.h"

#include "Logging/LogMacros.h"
#include "Logging/OutputDeviceRedirector.h"

#include "Platform/Core/Strings/StringPrinters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogTerminalTest, Log, VeryVerbose);

namespace
{
// Reads a stream that was just written. The rewind is needed because writing left the position at
// the end, and because C requires repositioning between writing and reading. Reading goes on in
// pieces of up to 256 bytes until fread returns 0.
std::string ReadAll(FILE* Stream)
{
    std::rewind(Stream);
    std::string Bytes;
    char Buffer[256];
    SIZE_T Read;
    while ((Read = std::fread(Buffer, 1, sizeof(Buffer), Stream)) > 0)
    {
        Bytes.append(Buffer, Read);
    }
    return Bytes;
}
} // namespace

TEST(OutputDeviceTerminalTest, LineFormatTable)
{
    const FName Category(TEXT("LogTerminalTest"));
    // A line starts with the category, followed by the level's name unless that is Log or Display.
    // Without a category the level is left out as well, so "bare warning" appears alone.
    const struct
    {
        const TCHAR* Text;
        ELogVerbosity::Type Verbosity;
        bool bWithCategory;
        const char* Expected;
    } Cases[] = {
        {TEXT("hello"), ELogVerbosity::Log, true, "LogTerminalTest: hello\n"},
        {TEXT("hello"), ELogVerbosity::Display, true, "LogTerminalTest: hello\n"},
        {TEXT("careful"), ELogVerbosity::Warning, true, "LogTerminalTest: Warning: careful\n"},
        {TEXT("broken"), ELogVerbosity::Error, true, "LogTerminalTest: Error: broken\n"},
        {TEXT("dead"), ELogVerbosity::Fatal, true, "LogTerminalTest: Fatal: dead\n"},
        {TEXT("chatty"), ELogVerbosity::Verbose, true, "LogTerminalTest: Verbose: chatty\n"},
        {TEXT("chattier"), ELogVerbosity::VeryVerbose, true, "LogTerminalTest: VeryVerbose: chattier\n"},
        {TEXT("reply"), ELogVerbosity::Log, false, "reply\n"},
        {TEXT("bare warning"), ELogVerbosity::Warning, false, "bare warning\n"},
        {TEXT(""), ELogVerbosity::Log, true, "LogTerminalTest: \n"},
        {TEXT("100% %s %d"), ELogVerbosity::Log, true, "LogTerminalTest: 100% %s %d\n"}, // not a format
        {TEXT("Gr\u00FC\u00DFe \u20AC \U0001F600"), ELogVerbosity::Log, false,
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x98\x80\n"},
    };
    for (const auto& Case : Cases)
    {
        FILE* Stream = std::tmpfile();
        ASSERT_NE(Stream, nullptr);
        {
            // The inner scope ends the device's life before the stream it writes to is closed.
            FOutputDeviceTerminal Terminal(Stream);
            Terminal.Serialize(Case.Text, Case.Verbosity, Case.bWithCategory ? Category : NAME_None);
            Terminal.Flush();
        }
        EXPECT_EQ(ReadAll(Stream), Case.Expected);
        std::fclose(Stream);
    }
}

TEST(OutputDeviceTerminalTest, LoneSurrogateBecomesReplacementCharacter)
{
    FILE* Stream = std::tmpfile();
    ASSERT_NE(Stream, nullptr);
    // 0xD800 is the first half of a surrogate pair and no second half follows, so it is written as
    // U+FFFD, in UTF-8 the bytes EF BF BD.
    const TCHAR Text[] = {TEXT('a'), 0xD800, TEXT('b'), 0};
    FOutputDeviceTerminal Terminal(Stream);
    Terminal.Serialize(Text, ELogVerbosity::Log, NAME_None);
    Terminal.Flush();
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
    // one.
    EXPECT_EQ(ReadAll(Stream), "a\xEF\xBF\xBD"
                               "b\n");
    std::fclose(Stream);
}

TEST(OutputDeviceTerminalTest, WarningsAreFlushedAtOnce)
{
    // What a non-blocking pipe yields is only what the device pushed out of the stream's buffer.
    int Ends[2];
    ASSERT_EQ(::pipe(Ends), 0);
    // On an empty pipe a non-blocking read fails at once, which ends the loop in ReadAvailable; a
    // blocking one would hang the test.
    ASSERT_EQ(::fcntl(Ends[0], F_SETFL, O_NONBLOCK), 0);
    FILE* Writer = ::fdopen(Ends[1], "w");
    ASSERT_NE(Writer, nullptr);
    std::setvbuf(Writer, nullptr, _IOFBF, 4096); // fully buffered, as when output goes to a file
    const auto ReadAvailable = [&] {
        std::string Bytes;
        char Buffer[256];
        ssize_t Read;
        while ((Read = ::read(Ends[0], Buffer, sizeof(Buffer))) > 0)
        {
            Bytes.append(Buffer, static_cast<SIZE_T>(Read));
        }
        return Bytes;
    };

    FOutputDeviceTerminal Terminal(Writer);
    Terminal.Serialize(TEXT("quiet"), ELogVerbosity::Log, NAME_None);
    Terminal.Serialize(TEXT("chatty"), ELogVerbosity::Display, NAME_None);
    // Log and Display lines are still in the stream's buffer.
    EXPECT_EQ(ReadAvailable(), "");
    // The first row also expects "quiet" and "chatty", because a flush pushes out everything held
    // so far. Later rows find only their own line.
    const struct
    {
        ELogVerbosity::Type Verbosity;
        const char* Expected;
    } Cases[] = {
        {ELogVerbosity::Warning, "quiet\nchatty\nwarning\n"},
        {ELogVerbosity::Error, "error\n"},
        {ELogVerbosity::Fatal, "fatal\n"},
    };
    for (const auto& Case : Cases)
    {
        // The named string keeps the characters alive while Serialize reads them through the
        // pointer.
        const FString Text = FString(ELogVerbosity::ToString(Case.Verbosity)).ToLower();
        Terminal.Serialize(*Text, Case.Verbosity, NAME_None);
        EXPECT_EQ(ReadAvailable(), Case.Expected);
    }
    // This also closes Ends[1], which the stream took over, so only the read end is left to close.
    std::fclose(Writer);
    ::close(Ends[0]);
}

TEST(OutputDeviceTerminalTest, ThroughGLog)
{
    FILE* Stream = std::tmpfile();
    ASSERT_NE(Stream, nullptr);
    FOutputDeviceTerminal Terminal(Stream);
    GLog->AddOutputDevice(&Terminal);
    CORE_LOG(LogTerminalTest, Warning, TEXT("Bad user [%s]"), TEXT("7"));
    CORE_LOG(LogTerminalTest, Log, TEXT("%d users"), 2);
    GLog->RemoveOutputDevice(&Terminal);
    CORE_LOG(LogTerminalTest, Log, TEXT("not written"));
    // The Log line may still be buffered, so it is flushed on the device directly, which works
    // after its removal from GLog.
    Terminal.Flush();
    EXPECT_EQ(ReadAll(Stream), "LogTerminalTest: Warning: Bad user [7]\nLogTerminalTest: 2 users\n");
    std::fclose(Stream);
}
