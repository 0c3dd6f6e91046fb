// The ledger's rules by date from the INI: the one-off days of [PlayTimeLedger.Dates] and the
// holidays of the HolidayCalendar file. Read once with the rest of FPlayTimeLedgerSettings.
//
//   [PlayTimeLedger.Dates]
//   2027-01-06=Budget 120, Hours 07:00-23:00
//   2027-01-07=No play
//
// A bad line is one Warning naming the file and the line's key, and is left out; a malformed
// calendar is one Warning naming its line, and no holidays.
#pragma once

#include "Config/ConfigCacheIni.h"
#include "PlayTimeLedgerSettings.h"

struct FPlayTimeLedgerRuleSettings
{
    static void ReadDates(const FConfigCacheIni& Config, const FString& Filename, FPlayTimeLedgerSettings& Settings);
    // Settings.HolidayCalendar is relative to the folder of the INI that set it, else to the working
    // directory.
    static void ReadHolidays(const FConfigCacheIni& Config, const FString& Filename, FPlayTimeLedgerSettings& Settings);
};
