// File-system questions the host asks at start-up: where its executable is, where the default
// engine configuration is, whether a path is a directory or a readable file. Paths are UTF-8 on disk
// and FString here.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Strings/String.h"

struct FHostPaths
{
    // The directory of the running executable, without a trailing slash; empty when the system does
    // not say.
    static FString GetExecutableDirectory();

    static bool IsDirectory(const FString& Path);
    static bool IsReadableFile(const FString& Path);

    // The places the default engine configuration is looked for, in order: the repository the
    // executable was built in (it sits in build/<preset>/bin), then the current directory.
    static TArray<FString> GetDefaultIniCandidates();

    // "A/B"; either side may be empty.
    static FString Join(const FString& Directory, const FString& Name);
};
