// The calendar time stamped on each line of the session's event log, in UTC, and its text form:
//
//   FormatUtcTime(GetEventUtcSeconds())   // "2026-12-31T18:10:05Z"
//
// Stand-in until the core has a wall clock: GetEventUtcSeconds counts game time from
// 2026-12-31T18:00:00Z, where the virtual clock of scripts starts. It is the one place to point at
// the core's wall clock then; the event log reads the calendar through it alone.
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

// Seconds since 1970-01-01T00:00:00Z.
double GetEventUtcSeconds();

// ISO 8601 in UTC, whole seconds rounded down.
FString FormatUtcTime(double UtcSeconds);
