/*
 * Reads and replaces a small text file holding one token, using POSIX calls. Read loads the bytes
 * into a fixed buffer, rejects oversized or blank content and hands back the trimmed token. Write
 * puts the whole content into a temporary file beside the target and renames it into place,
 * removing the temporary when a step after its creation fails.
 */
#include "Store/Server/DeviceTokenFile.h"

#include "Store/LedgerDatabaseFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Reads errno, so no call that may change it should come between the failure and this one.
FString ErrnoText(const char* What, const FString& Path)
{
    return FString::Printf(TEXT("%s %s: %s"), *FString::FromUtf8(What), *Path,
                           *FString::FromUtf8(std::strerror(errno)));
}

bool IsBlank(char Byte)
{
    return Byte == ' ' || Byte == '\t' || Byte == '\r' || Byte == '\n';
}
} // namespace

bool FDeviceTokenFile::Read(const FString& Path, FUtf8String& OutToken, FString& OutError)
{
    OutToken = FUtf8String();
    OutError.Reset();
    // With O_NOFOLLOW a symbolic link as the last path component fails to open, and is reported as
    // an error rather than as a missing file.
    const int File = open(Path.ToUtf8().Get(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (File < 0)
    {
        if (errno != ENOENT)
        {
            OutError = ErrnoText("cannot read the device token file", Path);
        }
        return false;
    }
    // The extra byte tells a full file from an oversized one: 256 bytes pass, a 257th takes Total
    // over MaxBytes.
    char Bytes[MaxBytes + 1];
    ssize_t Total = 0;
    for (ssize_t Got = 1; Got > 0 && Total <= MaxBytes;)
    {
        Got = read(File, Bytes + Total, static_cast<size_t>(MaxBytes + 1 - Total));
        Total += Got > 0 ? Got : 0;
        if (Got < 0 && errno != EINTR)
        {
            // Built before close, which may change errno.
            OutError = ErrnoText("cannot read the device token file", Path);
            close(File);
            return false;
        }
    }
    close(File);
    if (Total > MaxBytes)
    {
        OutError = FString::Printf(TEXT("the device token file %s is too long to hold a token"), *Path);
        return false;
    }
    // For " ab\n" Start stops at 1 and End at 3, leaving "ab"; if all bytes are blank the two
    // meet.
    ssize_t Start = 0;
    ssize_t End = Total;
    while (Start < End && IsBlank(Bytes[Start]))
    {
        ++Start;
    }
    while (End > Start && IsBlank(Bytes[End - 1]))
    {
        --End;
    }
    if (Start == End)
    {
        OutError = FString::Printf(TEXT("the device token file %s is empty"), *Path);
        return false;
    }
    OutToken = FUtf8String(Bytes + Start, static_cast<int32>(End - Start));
    return true;
}

bool FDeviceTokenFile::Write(const FString& Path, const FUtf8String& Token, FString& OutError)
{
    OutError.Reset();
    if (!FLedgerDatabaseFile::CreateFolders(Path, OutError))
    {
        return false;
    }
    // Being in the target's folder keeps the rename on one file system; the process id keeps two
    // processes' temporaries apart.
    const FString Temporary = Path + FString::Printf(TEXT(".new-%d"), static_cast<int32>(getpid()));
    const FUtf8String TemporaryBytes = Temporary.ToUtf8();
    // A leftover under this name would make the O_EXCL open fail.
    unlink(TemporaryBytes.Get());
    const int File = open(TemporaryBytes.Get(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (File < 0)
    {
        OutError = ErrnoText("cannot write the device token file", Temporary);
        return false;
    }
    // The process's umask may only take bits away; this sets exactly these.
    bool bOk = fchmod(File, 0600) == 0;
    const std::string Line = std::string(Token.Get(), static_cast<size_t>(Token.Len())) + "\n";
    // write may take only part of the line, so each turn goes on from Written; an interrupted call
    // adds nothing and is repeated.
    for (size_t Written = 0; bOk && Written < Line.size();)
    {
        const ssize_t Put = write(File, Line.data() + Written, Line.size() - Written);
        bOk = Put > 0 || (Put < 0 && errno == EINTR);
        Written += Put > 0 ? static_cast<size_t>(Put) : 0;
    }
    // Flushed before the rename, so the target's name is not given to contents still waiting to be
    // written.
    bOk = bOk && fsync(File) == 0;
    if (close(File) != 0)
    {
        bOk = false;
    }
    if (!bOk || rename(TemporaryBytes.Get(), Path.ToUtf8().Get()) != 0)
    {
        OutError = ErrnoText("cannot write the device token file", Path);
        unlink(TemporaryBytes.Get());
        return false;
    }
    return true;
}
