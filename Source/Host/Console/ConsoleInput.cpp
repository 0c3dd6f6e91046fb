/*
 * Waits for console input and cuts it into lines through one FLineSplitter, which carries an
 * unfinished line from one read to the next. The caller alternates WaitForInput and ReadLines;
 * bAtEnd links them, since once it is set the first only sleeps and the second only flushes the
 * splitter.
 */
#include "ConsoleInput.h"

#include <cerrno>
#include <cmath>
#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace
{
timespec ToTimespec(double Seconds)
{
    // Negative and NaN timeouts become 0 and longer ones stop at a day; 0.25 gives 0 s and
    // 250000000 ns.
    const double Clamped = Seconds > 0.0 ? (Seconds < 86400.0 ? Seconds : 86400.0) : 0.0;
    timespec Result;
    Result.tv_sec = static_cast<time_t>(Clamped);
    Result.tv_nsec = static_cast<long>((Clamped - std::floor(Clamped)) * 1e9);
    if (Result.tv_nsec >= 1000000000L)
    {
        Result.tv_nsec = 999999999L;
    }
    return Result;
}

void SleepFor(double Seconds)
{
    const timespec Duration = ToTimespec(Seconds);
    // A signal ends the sleep early, which is what the caller wants.
    nanosleep(&Duration, nullptr);
}
} // namespace

bool FConsoleInput::WaitForInput(double TimeoutSeconds)
{
    if (bAtEnd)
    {
        SleepFor(TimeoutSeconds);
        return false;
    }
    pollfd Poll = {};
    Poll.fd = FileDescriptor;
    Poll.events = POLLIN;
    const timespec Timeout = ToTimespec(TimeoutSeconds);
    const int Ready = ppoll(&Poll, 1, &Timeout, nullptr);
    if (Ready < 0)
    {
        return false;
    }
    if (Ready > 0 && (Poll.revents & (POLLERR | POLLNVAL)) != 0)
    {
        // Nothing will ever come from a descriptor in this state.
        bAtEnd = true;
        // True sends the caller to ReadLines, which then flushes the last partial line.
        return true;
    }
    return Ready > 0;
}

void FConsoleInput::ReadLines(TArray<FString>& OutLines)
{
    if (bAtEnd)
    {
        Splitter.Finish(OutLines);
        return;
    }
    char Buffer[4096];
    const ssize_t Count = read(FileDescriptor, Buffer, sizeof(Buffer));
    if (Count > 0)
    {
        Splitter.Feed(Buffer, static_cast<int32>(Count), OutLines);
        return;
    }
    // Neither error is the end of input; a later call tries again.
    if (Count < 0 && (errno == EINTR || errno == EAGAIN))
    {
        return;
    }
    // Reached on a count of 0, which is end of file, and on other read errors.
    bAtEnd = true;
    Splitter.Finish(OutLines);
}

bool FConsoleInput::IsTerminal() const
{
    return isatty(FileDescriptor) == 1;
}
