// The file side of a SQLite ledger: the folder it lives in and setting an unreadable file aside
// (with its journal files) under "<name>.corrupt-<UTC time>" so a new one can start.
#pragma once

#include "Strings/String.h"

// Which file a path named when it was looked at: a deleted or replaced file has another (or none).
struct FLedgerFileIdentity
{
    uint64 Device = 0;
    uint64 Inode = 0;
    bool bExists = false;

    bool operator==(const FLedgerFileIdentity&) const = default;
};

struct FLedgerDatabaseFile
{
    static FLedgerFileIdentity Identify(const FString& Path);
    // ":memory:" names no file.
    static bool IsMemory(const FString& Path);
    // Creates every missing folder up to the one that holds Path. False, with the reason, when one
    // cannot be made (a file in the way, no permission, a read-only file system).
    static bool CreateFolders(const FString& Path, FString& OutError);
    // Renames Path, and its -wal and -shm files when present, to the same name plus
    // ".corrupt-2026-12-31T18:00:00Z" (and a number when that name is taken). Answers the new name.
    static bool MoveAside(const FString& Path, double UtcSeconds, FString& OutMovedTo, FString& OutError);
};
