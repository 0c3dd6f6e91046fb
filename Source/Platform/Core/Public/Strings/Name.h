// FName: an interned name. Equal texts, compared without regard to ASCII letter case, give the same
// FName, which is one 32-bit index, so copying and comparing names costs an integer copy or compare.
//
//   static const FName FeatureName(TEXT("OnlinePlayTimeLimit")); // build once, reuse
//   if (Category == FeatureName) { ... }
//
// The table lives once per process in PlatformCore, so a name made in one library equals the same
// name made in another. The first spelling seen is kept: FName(TEXT("Foo")) then FName(TEXT("FOO"))
// both give back "Foo" from ToString. Empty text is NAME_None. Making a name is thread-safe;
// looking up a name that exists takes no lock, and only the first sight of a new text takes one.
// Names are never removed, so text from outside input grows the table for the life of the process.
//
// The text constructors are explicit: making a name hashes its text, which should be visible where
// it happens (and kept out of loops).
#pragma once

#include "CoreTypes.h"

class FString;

class FName
{
public:
    constexpr FName() = default;
    // Null and empty text give NAME_None.
    explicit FName(const TCHAR* Text);
    // Exactly Count code units; Text need not be terminated and may be null when Count is 0.
    explicit FName(const TCHAR* Text, int32 Count);
    explicit FName(const FString& Text);

    // The name of Text only if some code made it already; never adds to the table. For lookups by
    // names from outside input: a text nobody interned can name nothing registered. Empty text finds
    // NAME_None.
    static bool FindExisting(const FString& Text, FName& OutName);

    constexpr bool IsNone() const { return Index == 0; }
    // The first spelling seen; empty for NAME_None.
    FString ToString() const;
    // The same text without a copy; never null, lives as long as the process.
    const TCHAR* GetPlainText() const;
    int32 GetPlainTextLen() const;
    // Stable for the life of the process; 0 is NAME_None.
    constexpr uint32 GetIndex() const { return Index; }

    friend constexpr bool operator==(FName A, FName B) { return A.Index == B.Index; }
    friend constexpr bool operator!=(FName A, FName B) { return A.Index != B.Index; }

private:
    uint32 Index = 0;
};

static_assert(sizeof(FName) == 4, "an FName is one index");

inline constexpr FName NAME_None;

inline uint32 GetTypeHash(FName Name)
{
    // Indices are dense; spread them so tables with power-of-two buckets use every bucket.
    return Name.GetIndex() * 2654435761u;
}
