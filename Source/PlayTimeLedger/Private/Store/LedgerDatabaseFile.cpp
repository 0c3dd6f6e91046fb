/*
 * Handles the ledger database as a file on disk: telling files apart, creating the folders above
 * one, and moving a damaged one out of the way with its journals. Failures come back as text built
 * from errno.
 */
#include "Store/LedgerDatabaseFile.h"

#include "Time/UtcTimeText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
FString ErrnoText(const std::string& What)
{
    const std::string Text = What + ": " + std::strerror(errno);
    return FString::FromUtf8(Text.c_str(), static_cast<int32>(Text.size()));
}

bool Exists(const std::string& Path)
{
    struct stat Status;
    // lstat also reports a link whose target is gone, so that name counts as taken.
    return lstat(Path.c_str(), &Status) == 0;
}
} // namespace

FLedgerFileIdentity FLedgerDatabaseFile::Identify(const FString& Path)
{
    struct stat Status;
    // stat follows links, so two paths to one file give the same device and inode.
    if (stat(Path.ToUtf8().Get(), &Status) != 0)
    {
        return FLedgerFileIdentity();
    }
    return FLedgerFileIdentity{static_cast<uint64>(Status.st_dev), static_cast<uint64>(Status.st_ino), true};
}

bool FLedgerDatabaseFile::IsMemory(const FString& Path)
{
    return Path.Equals(FString(TEXT(":memory:")), ESearchCase::CaseSensitive);
}

bool FLedgerDatabaseFile::CreateFolders(const FString& Path, FString& OutError)
{
    const std::string Bytes = Path.ToUtf8().Get();
    // The search starts at 1 to skip a leading slash, and the part after the last slash is never
    // created: "/a/b/c.db" makes /a, then /a/b.
    for (size_t Slash = Bytes.find('/', 1); Slash != std::string::npos; Slash = Bytes.find('/', Slash + 1))
    {
        const std::string Folder = Bytes.substr(0, Slash);
        if (mkdir(Folder.c_str(), 0777) != 0 && errno != EEXIST)
        {
            OutError = ErrnoText("cannot create folder " + Folder);
            return false;
        }
        struct stat Status;
        // EEXIST is also reported for a plain file of that name, so the type is checked here.
        if (stat(Folder.c_str(), &Status) != 0 || !S_ISDIR(Status.st_mode))
        {
            // stat may have succeeded, leaving errno without a reason for ErrnoText to report.
            errno = ENOTDIR;
            OutError = ErrnoText("cannot create folder " + Folder);
            return false;
        }
    }
    return true;
}

bool FLedgerDatabaseFile::MoveAside(const FString& Path, double UtcSeconds, FString& OutMovedTo, FString& OutError)
{
    const std::string Original = Path.ToUtf8().Get();
    const std::string Stem = Original + ".corrupt-" + FUtcTimeText::Format(UtcSeconds).ToUtf8().Get();
    std::string Target = Stem;
    // rename replaces an existing target, so a taken name moves on to "-2", then "-3".
    for (int32 Number = 2; Exists(Target) && Number < 1000; ++Number)
    {
        Target = Stem + "-" + std::to_string(Number);
    }
    // The database goes first; if that fails, the journals are still beside it.
    if (std::rename(Original.c_str(), Target.c_str()) != 0)
    {
        OutError = ErrnoText("cannot move " + Original + " aside");
        return false;
    }
    // Journals belong to the old file; left in place they would be played into the new one.
    for (const char* Suffix : {"-wal", "-shm"})
    {
        const std::string Journal = Original + Suffix;
        if (Exists(Journal))
        {
            std::rename(Journal.c_str(), (Target + Suffix).c_str());
        }
    }
    OutMovedTo = FString::FromUtf8(Target.c_str(), static_cast<int32>(Target.size()));
    return true;
}
