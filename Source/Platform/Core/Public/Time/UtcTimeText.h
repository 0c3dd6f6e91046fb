// The text form of a UTC moment, "2026-12-31T18:00:00Z": what the host's --start-time takes and what
// logs print. Whole seconds only.
//
//   double Start = 0.0;
//   if (FUtcTimeText::Parse(TEXT("2026-12-31T18:00:00Z"), Start)) { ... }
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

struct FUtcTimeText
{
    // Exactly that shape with a valid day and time (no leap second); otherwise false, OutUtcSeconds untouched.
    static bool Parse(const TCHAR* Text, double& OutUtcSeconds);
    // Seconds are rounded down.
    static FString Format(double UtcSeconds);
};
