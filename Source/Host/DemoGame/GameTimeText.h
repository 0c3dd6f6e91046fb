// Game time as a clock face, "hh:mm:ss", shared by the host's console and the demo game's UI so both
// show the same time for the same moment. Header only: the host and the demo game link nothing of
// each other.
//
//   FormatGameTime(3723.9) == TEXT("01:02:03")
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

#include <cmath>

// Whole seconds, rounded down; negative and non-finite values show as 00:00:00. Hours grow past 99
// as needed.
inline FString FormatGameTime(double Seconds)
{
    if (!std::isfinite(Seconds) || Seconds < 0.0)
    {
        Seconds = 0.0;
    }
    const int64 WholeSeconds = static_cast<int64>(std::floor(Seconds < 9.0e15 ? Seconds : 9.0e15));
    return FString::Printf(TEXT("%02lld:%02lld:%02lld"), static_cast<long long>(WholeSeconds / 3600),
                           static_cast<long long>(WholeSeconds / 60 % 60), static_cast<long long>(WholeSeconds % 60));
}
