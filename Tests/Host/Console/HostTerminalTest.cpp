#include "HostTerminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// Regression: a real-time run piped into another program showed its lines only once stdio's buffer
// filled, minutes later. The stream here is buffered as stdout is when it goes to a pipe.
TEST(HostTerminalTest, AWrittenLineReachesThePipeAtOnceOnlyWhenEveryLineIsFlushed)
{
    for (const bool bFlushEveryLine : {false, true})
    {
        int Pipe[2];
        ASSERT_EQ(pipe2(Pipe, O_NONBLOCK), 0);
        FILE* const Stream = fdopen(Pipe[1], "w");
        ASSERT_NE(Stream, nullptr);
        ASSERT_EQ(setvbuf(Stream, nullptr, _IOFBF, 1 << 16), 0);
        {
            FHostTerminal Terminal(Stream);
            Terminal.SetFlushEveryLine(bFlushEveryLine);
            Terminal.Serialize(TEXT("Ann has played for 180 minutes."), ELogVerbosity::Display, NAME_None);
            char Buffer[128];
            const ssize_t Read = read(Pipe[0], Buffer, sizeof(Buffer));
            EXPECT_EQ(Read > 0 ? std::string(Buffer, size_t(Read)) : std::string(),
                      bFlushEveryLine ? "Ann has played for 180 minutes.\n" : "")
                << "flush every line: " << bFlushEveryLine;
        }
        std::fclose(Stream);
        close(Pipe[0]);
    }
}
