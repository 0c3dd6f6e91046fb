/*
 * Answers path questions with POSIX calls, and finds the executable through Linux's /proc. Failure
 * shows as an empty string or false, with no error text. The default configuration candidates are
 * built from these answers without checking that they exist.
 */
#include "HostPaths.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const TCHAR* DefaultIniRelativePath = TEXT("Config/DefaultEngine.ini");
} // namespace

FString FHostPaths::GetExecutableDirectory()
{
    char Buffer[4096];
    const ssize_t Length = readlink("/proc/self/exe", Buffer, sizeof(Buffer) - 1);
    if (Length <= 0)
    {
        return FString();
    }
    // readlink writes no terminator, so the length has to be passed along.
    const FString Path = FString::FromUtf8(Buffer, static_cast<int32>(Length));
    for (int32 Index = Path.Len() - 1; Index >= 0; --Index)
    {
        if (Path[Index] == TEXT('/'))
        {
            // Keeps the slash for a file in the root: "/tool" gives "/", while "/opt/tool" gives
            // "/opt".
            return Path.Left(Index > 0 ? Index : 1);
        }
    }
    return FString();
}

bool FHostPaths::IsDirectory(const FString& Path)
{
    struct stat Status;
    return !Path.IsEmpty() && stat(Path.ToUtf8().Get(), &Status) == 0 && S_ISDIR(Status.st_mode);
}

bool FHostPaths::IsReadableFile(const FString& Path)
{
    struct stat Status;
    const FUtf8String Utf8Path = Path.ToUtf8();
    return !Path.IsEmpty() && stat(Utf8Path.Get(), &Status) == 0 && S_ISREG(Status.st_mode) &&
           access(Utf8Path.Get(), R_OK) == 0;
}

TArray<FString> FHostPaths::GetDefaultIniCandidates()
{
    TArray<FString> Candidates;
    const FString ExecutableDirectory = GetExecutableDirectory();
    // Without a known executable directory only the relative path is left, which the system
    // resolves against the current directory.
    if (!ExecutableDirectory.IsEmpty())
    {
        Candidates.Add(Join(ExecutableDirectory, FString(TEXT("../../..")) + TEXT("/") + DefaultIniRelativePath));
    }
    Candidates.Add(FString(DefaultIniRelativePath));
    return Candidates;
}

FString FHostPaths::Join(const FString& Directory, const FString& Name)
{
    if (Directory.IsEmpty())
    {
        return Name;
    }
    if (Name.IsEmpty() || Directory.EndsWith(TEXT("/")))
    {
        return Directory + Name;
    }
    return Directory + TEXT("/") + Name;
}
