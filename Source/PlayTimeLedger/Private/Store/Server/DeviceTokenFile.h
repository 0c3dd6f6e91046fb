// FDeviceTokenFile: the file that holds this device's token for the family server. Written whole at
// pairing (a new file beside it, mode 0600, then renamed over it, so a reader sees the old token or
// the new one, never a part), read at each open. Nothing here puts the token into a message.
#pragma once

#include "Strings/String.h"
#include "Strings/Utf8String.h"

struct FDeviceTokenFile
{
    // The most bytes a token file may hold; a longer one is not a token.
    static constexpr int32 MaxBytes = 256;

    // False when the file is missing (OutError empty) or unreadable (OutError says why). Blanks
    // around the token are dropped.
    static bool Read(const FString& Path, FUtf8String& OutToken, FString& OutError);
    // Creates the folders up to Path; owner read and write only.
    static bool Write(const FString& Path, const FUtf8String& Token, FString& OutError);
};
