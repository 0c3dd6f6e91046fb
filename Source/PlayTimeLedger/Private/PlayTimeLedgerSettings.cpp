#include "PlayTimeLedgerSettings.h"

#include "PlayTimeLedgerLog.h"
#include "Schedule/Weekday.h"

namespace
{
constexpr const TCHAR* Section = TEXT("PlayTimeLedger");

// The names of WeekdayMinutes' keys, indexed by EDayOfWeek.
constexpr const TCHAR* WeekdayKeys[7] = {
    TEXT("MondayMinutes"), TEXT("TuesdayMinutes"),  TEXT("WednesdayMinutes"), TEXT("ThursdayMinutes"),
    TEXT("FridayMinutes"), TEXT("SaturdayMinutes"), TEXT("SundayMinutes"),
};
constexpr const TCHAR* WeekdayHoursKeys[7] = {
    TEXT("MondayAllowedHours"),   TEXT("TuesdayAllowedHours"), TEXT("WednesdayAllowedHours"),
    TEXT("ThursdayAllowedHours"), TEXT("FridayAllowedHours"),  TEXT("SaturdayAllowedHours"),
    TEXT("SundayAllowedHours"),
};

class FSettingsReader
{
public:
    FSettingsReader(const FConfigCacheIni& InConfig, const FString& InFilename) : Config(InConfig), Filename(InFilename)
    {}

    void Bool(const TCHAR* Key, bool& Value) const
    {
        if (Has(Key) && !Config.GetBool(Section, Key, Value, Filename))
        {
            WarnExpected(Key, TEXT("True or False"));
        }
    }

    void Seconds(const TCHAR* Key, double& Value, double Min, double Max) const
    {
        double Read = 0.0;
        if (!Has(Key))
        {
            return;
        }
        if (!Config.GetDouble(Section, Key, Read, Filename) || !(Read >= Min && Read <= Max))
        {
            WarnExpected(Key, *FString::Printf(TEXT("seconds from %g to %g"), Min, Max));
            return;
        }
        Value = Read;
    }

    void Minutes(const TCHAR* Key, TOptional<int32>& Value, int32 Min, int32 Max) const
    {
        int32 Read = 0;
        if (!Has(Key))
        {
            return;
        }
        if (!Config.GetInt(Section, Key, Read, Filename) || Read < Min || Read > Max)
        {
            WarnExpected(Key, *FString::Printf(TEXT("whole minutes from %d to %d"), Min, Max));
            return;
        }
        Value = Read;
    }

    void TimeOfDay(const TCHAR* Key, int32& Minutes) const
    {
        FString Text;
        if (Config.GetString(Section, Key, Text, Filename) && !FLocalCalendar::ParseTimeOfDay(*Text, Minutes))
        {
            WarnExpected(Key, TEXT("a local time HH:MM from 00:00 to 23:59"));
        }
    }

    void Hours(const TCHAR* Key, FPlayTimeLedgerWindowPlan& Plan, const TOptional<EDayOfWeek>& Day) const
    {
        FString Text;
        if (!Config.GetString(Section, Key, Text, Filename))
        {
            return;
        }
        const FPlayTimeLedgerDayWindowsParse Parsed = FPlayTimeLedgerDayWindows::Parse(Text);
        if (!Parsed.Windows)
        {
            WarnExpected(Key,
                         *FString::Printf(TEXT("%s (%s)"), FPlayTimeLedgerDayWindows::ExpectedForm(), *Parsed.Error));
            return;
        }
        Plan.Set(Parsed.Windows.GetValue(), Day);
    }

    void DayOfWeek(const TCHAR* Key, EDayOfWeek& Day) const
    {
        FString Text;
        if (!Config.GetString(Section, Key, Text, Filename))
        {
            return;
        }
        const TOptional<EDayOfWeek> Parsed = ParseDayOfWeek(*Text.TrimStartAndEnd());
        if (!Parsed)
        {
            WarnExpected(Key, TEXT("a weekday, Monday to Sunday"));
            return;
        }
        Day = Parsed.GetValue();
    }

    void Text(const TCHAR* Key, FString& Value) const
    {
        FString Read;
        if (!Config.GetString(Section, Key, Read, Filename))
        {
            return;
        }
        if (Read.IsEmpty())
        {
            WarnExpected(Key, TEXT("a file path or :memory:"));
            return;
        }
        Value = Read;
    }

    void StoreKind(const TCHAR* Key, EPlayTimeLedgerStore& Value) const
    {
        FString Read;
        if (!Config.GetString(Section, Key, Read, Filename))
        {
            return;
        }
        if (Read.Equals(TEXT("sqlite"), ESearchCase::IgnoreCase))
        {
            Value = EPlayTimeLedgerStore::Sqlite;
        }
        else if (Read.Equals(TEXT("postgres"), ESearchCase::IgnoreCase))
        {
            Value = EPlayTimeLedgerStore::Postgres;
        }
        else
        {
            WarnExpected(Key, TEXT("sqlite or postgres"));
        }
    }

private:
    bool Has(const TCHAR* Key) const
    {
        FString Ignored;
        return Config.GetString(Section, Key, Ignored, Filename);
    }

    static void WarnExpected(const TCHAR* Key, const TCHAR* Expected)
    {
        CORE_LOG(LogPlayTimeLedger, Warning, TEXT("[PlayTimeLedger] %s: expected %s; the default stays"), Key,
                 Expected);
    }

    const FConfigCacheIni& Config;
    const FString& Filename;
};
} // namespace

FPlayTimeLedgerSettings FPlayTimeLedgerSettings::ReadFromConfig(const FConfigCacheIni& Config, const FString& Filename)
{
    static constexpr double MaxSeconds = 24.0 * 3600.0;
    static constexpr int32 MaxOffsetMinutes = 18 * 60;
    const FSettingsReader Read(Config, Filename);
    FPlayTimeLedgerSettings Settings;
    Read.Bool(TEXT("bEnabled"), Settings.bEnabled);
    Read.Text(TEXT("Database"), Settings.Database);
    Read.StoreKind(TEXT("Store"), Settings.Store);
    // Empty is allowed: libpq then takes everything from PGHOST, PGDATABASE and the like.
    Config.GetString(Section, TEXT("ConnectionString"), Settings.ConnectionString, Filename);
    Read.Seconds(TEXT("IdleTimeoutSeconds"), Settings.IdleTimeoutSeconds, 0.0, MaxSeconds);
    Read.Seconds(TEXT("MaxCountedGapSeconds"), Settings.MaxCountedGapSeconds, 0.0, MaxSeconds);
    // A zero interval would hand over every frame; a tenth of a second is the floor.
    Read.Seconds(TEXT("FlushIntervalSeconds"), Settings.FlushIntervalSeconds, 0.1, MaxSeconds);
    Read.TimeOfDay(TEXT("DayStartsAt"), Settings.DayStartsAtMinutes);
    Read.Minutes(TEXT("UtcOffsetMinutes"), Settings.UtcOffsetMinutes, -MaxOffsetMinutes, MaxOffsetMinutes);
    Read.Bool(TEXT("bLimitedByDefault"), Settings.bLimitedByDefault);
    Read.Minutes(TEXT("DailyMinutes"), Settings.DailyMinutes, 0, MaxBudgetMinutes);
    for (int32 Index = 0; Index < 7; ++Index)
    {
        Read.Minutes(WeekdayKeys[Index], Settings.WeekdayMinutes[Index], 0, MaxBudgetMinutes);
    }
    Read.Bool(TEXT("bRequestExitWhenSpent"), Settings.bRequestExitWhenSpent);
    // Every day first: a weekday's key then overrides it whatever the order in the file.
    Read.Hours(TEXT("AllowedHours"), Settings.AllowedHours, {});
    for (int32 Index = 0; Index < 7; ++Index)
    {
        Read.Hours(WeekdayHoursKeys[Index], Settings.AllowedHours, static_cast<EDayOfWeek>(Index));
    }
    TOptional<int32> WarningMinutes;
    Read.Minutes(TEXT("WindowWarningMinutes"), WarningMinutes, 0, MaxBudgetMinutes);
    Settings.WindowWarningMinutes = WarningMinutes.Get(Settings.WindowWarningMinutes);
    Read.Minutes(TEXT("WeeklyMinutes"), Settings.WeeklyMinutes, 0, MaxWeeklyMinutes);
    Read.Minutes(TEXT("MonthlyMinutes"), Settings.MonthlyMinutes, 0, MaxMonthlyMinutes);
    Read.DayOfWeek(TEXT("WeekStartsOn"), Settings.WeekStartsOn);
    return Settings;
}

FLocalCalendar FPlayTimeLedgerSettings::MakeCalendar() const
{
    const FTimeZone Zone =
        UtcOffsetMinutes.IsSet() ? FTimeZone::FixedOffset(UtcOffsetMinutes.GetValue()) : FTimeZone::Local();
    return FLocalCalendar(Zone, DayStartsAtMinutes);
}

TOptional<int32> FPlayTimeLedgerSettings::GetConfiguredBudget(EDayOfWeek DayOfWeek) const
{
    const TOptional<int32>& Weekday = WeekdayMinutes[static_cast<int32>(DayOfWeek)];
    return Weekday.IsSet() ? Weekday : DailyMinutes;
}

FString FPlayTimeLedgerSettings::ResolveOutboxPath() const
{
    if (!OutboxPath.IsEmpty())
    {
        return OutboxPath;
    }
    if (Store == EPlayTimeLedgerStore::Postgres)
    {
        return FString(TEXT("Saved/PlayTimeLedgerOutbox.db"));
    }
    if (Database.Equals(FString(TEXT(":memory:")), ESearchCase::CaseSensitive))
    {
        return Database;
    }
    int32 Slash = INDEX_NONE;
    int32 Dot = INDEX_NONE;
    for (int32 Index = 0; Index < Database.Len(); ++Index)
    {
        Slash = Database[Index] == TEXT('/') ? Index : Slash;
        Dot = Database[Index] == TEXT('.') ? Index : Dot;
    }
    const FString Stem = Dot > Slash + 1 ? Database.Left(Dot) : Database;
    return Stem + TEXT(".outbox.db");
}
