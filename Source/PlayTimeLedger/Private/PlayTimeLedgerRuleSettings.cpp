/*
 * Fills the settings' rules for particular dates from two sources, the lines of an INI section and
 * a separate calendar file. The two readers do not depend on each other, but ReadHolidays needs
 * Settings.HolidayCalendar to be set before it is called. Dates are judged line by line, so good
 * ones survive a bad neighbour, while the calendar is stored only after the whole file has parsed.
 * Problems are logged and never returned to the caller.
 */
#include "PlayTimeLedgerRuleSettings.h"

#include "PlayTimeLedgerLog.h"
#include "Schedule/HolidayCalendar.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace
{
constexpr const TCHAR* DatesSection = TEXT("PlayTimeLedger.Dates");
// A holiday calendar is a few kilobytes; a larger file is no calendar to read whole.
constexpr std::streamoff MaxCalendarBytes = 4 * 1024 * 1024;

bool Exists(const FString& Path, bool bRegularFile)
{
    struct stat Info = {};
    // stat follows symbolic links, so a link to a regular file passes as one.
    return stat(Path.ToUtf8().Get(), &Info) == 0 && (!bRegularFile || S_ISREG(Info.st_mode));
}

FString ResolveCalendarPath(const FString& Path, const FString& IniSource)
{
    if (Path.StartsWith(TEXT("/")))
    {
        return Path;
    }
    int32 Slash = INDEX_NONE;
    for (int32 Index = 0; Index < IniSource.Len(); ++Index)
    {
        // Ends on the last slash. For /etc/game/Engine.ini that is index 9, so Left(10) gives
        // /etc/game/ and the calendar's name is appended to it.
        Slash = IniSource[Index] == TEXT('/') ? Index : Slash;
    }
    const FString BesideIni = Slash == INDEX_NONE ? Path : IniSource.Left(Slash + 1) + Path;
    // When nothing exists beside the INI the bare path is returned unchecked, and a missing file
    // shows up only when it is read.
    return Exists(BesideIni, false) ? BesideIni : Path;
}

// Only a regular file: a pipe or a device named there would hold start-up up.
bool ReadWhole(const FString& Path, std::string& OutText)
{
    if (!Exists(Path, true))
    {
        return false;
    }
    std::ifstream File(Path.ToUtf8().Get(), std::ios::binary);
    if (!File)
    {
        return false;
    }
    File.seekg(0, std::ios::end);
    const std::streamoff Size = File.tellg();
    // tellg answers -1 on failure, which must be caught before the cast to size_t turns it into a
    // huge length. A file of exactly 4194304 bytes is still read.
    if (Size < 0 || Size > MaxCalendarBytes)
    {
        return false;
    }
    File.seekg(0);
    OutText.resize(static_cast<size_t>(Size));
    // A short read sets the stream's fail state and answers false; an empty file reads zero bytes
    // and succeeds.
    return static_cast<bool>(File.read(OutText.data(), Size));
}
} // namespace

void FPlayTimeLedgerRuleSettings::ReadDates(const FConfigCacheIni& Config, const FString& Filename,
                                            FPlayTimeLedgerSettings& Settings)
{
    TArray<FString> Keys;
    if (!Config.GetKeyNames(DatesSection, Keys, Filename))
    {
        return;
    }
    for (const FString& Key : Keys)
    {
        FString Text;
        Config.GetString(DatesSection, *Key, Text, Filename);
        FCalendarDay Day;
        FPlayTimeLedgerDayRule Rule;
        // Declared inside the loop, so one line's error text cannot show up in the next line's
        // warning.
        FString Error;
        if (!FCalendarDay::Parse(*Key.TrimStartAndEnd(), Day))
        {
            Error = TEXT("the key is not a date YYYY-MM-DD");
        }
        else if (FPlayTimeLedgerDates::ParseRule(Text, Rule, Error))
        {
            Settings.Dates.Set(Day, Rule);
            // Skips the warning below, which only refused lines reach.
            continue;
        }
        CORE_LOG(LogPlayTimeLedger, Warning, TEXT("%s [%s] %s=%s: expected %s (%s); the line is left out"),
                 *Config.GetSourceName(DatesSection, *Key, Filename), DatesSection, *Key, *Text,
                 FPlayTimeLedgerDates::ExpectedRuleForm(), *Error);
    }
}

void FPlayTimeLedgerRuleSettings::ReadHolidays(const FConfigCacheIni& Config, const FString& Filename,
                                               FPlayTimeLedgerSettings& Settings)
{
    if (Settings.HolidayCalendar.IsEmpty())
    {
        return;
    }
    const FString Path = ResolveCalendarPath(
        Settings.HolidayCalendar, Config.GetSourceName(TEXT("PlayTimeLedger"), TEXT("HolidayCalendar"), Filename));
    std::string Text;
    if (!ReadWhole(Path, Text))
    {
        CORE_LOG(LogPlayTimeLedger, Warning,
                 TEXT("PlayTimeLedger: HolidayCalendar=%s: could not read %s; the rules apply without holidays"),
                 *Settings.HolidayCalendar, *Path);
        return;
    }
    // Passed as a C string, so the parser sees nothing after the first zero byte in the file.
    const FHolidayCalendarParse Parsed = ParseHolidayCalendar(Text.c_str());
    if (Parsed.ErrorLine)
    {
        CORE_LOG(LogPlayTimeLedger, Warning,
                 TEXT("PlayTimeLedger: HolidayCalendar %s line %d: %s; the rules apply without holidays"), *Path,
                 Parsed.ErrorLine.GetValue(), *Parsed.Error);
        return;
    }
    // Reached only without an error line, so a failed read or parse leaves Settings.Holidays as it
    // was.
    Settings.Holidays = Parsed.Days;
}
