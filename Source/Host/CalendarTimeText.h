// A UTC moment as the local clock face of a calendar's zone, with the calendar day it counts to,
// for the host's `time` command:
//
//   FormatCalendarTime(Utc, FLocalCalendar(FTimeZone::FixedOffset(60)))
//       == TEXT("2027-01-01 03:30:00 UTC+01:00, calendar day 2026-12-31 (days start at 04:00)")
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

class FLocalCalendar;

// Seconds are rounded down.
FString FormatCalendarTime(double UtcSeconds, const FLocalCalendar& Calendar);
