// Messages of the host about itself, outside the log: start-up failures and bad usage go to stderr
// with the program's name in front ("ptl-host: module directory 'x' does not exist"). Standard output
// is flushed first, so the two streams stay in order when they end up in one file.
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

struct FHostReport
{
    static void Error(const FString& Message);
    // Text as it is, to stdout.
    static void Print(const FString& Text);
};
