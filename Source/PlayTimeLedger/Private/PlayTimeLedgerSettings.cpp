#include "PlayTimeLedgerSettings.h"

#include "Guard/LedgerParentLock.h"
#include "PlayTimeLedgerLog.h"
#include "PlayTimeLedgerRuleSettings.h"
#include "Schedule/Weekday.h"
#include "Store/LedgerSettingFields.h"
#include "Strings/StrictValueParse.h"
#include "Time/TimeZone.h"

#include <cstring>
#include <unistd.h>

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

// The running program's file name, the default TitleId; "game" when the system does not say.
FString ExecutableName()
{
    char Path[4096];
    const ssize_t Length = readlink("/proc/self/exe", Path, sizeof(Path) - 1);
    if (Length <= 0)
    {
        return FString(TEXT("game"));
    }
    Path[Length] = '\0';
    const char* Slash = std::strrchr(Path, '/');
    return FString::FromUtf8(Slash ? Slash + 1 : Path);
}

class FSettingsReader
{
public:
    FSettingsReader(const FConfigCacheIni& InConfig, const FString& InFilename) : Config(InConfig), Filename(InFilename)
    {}

    void Bool(const TCHAR* Key, bool& Value) const
    {
        FString Text;
        if (Config.GetString(Section, Key, Text, Filename) && !FStrictValueParse::Bool(Text.TrimStartAndEnd(), Value))
        {
            Refuse(false, Key, Text, TEXT("True or False"), KeepsDefault);
        }
    }

    // bLimit: a bad value is an Error, as it weakens a limit; the default stays either way.
    void Seconds(const TCHAR* Key, double& Value, double Min, double Max, bool bLimit = false) const
    {
        FString Text;
        double Read = 0.0;
        if (!Config.GetString(Section, Key, Text, Filename))
        {
            return;
        }
        if (!FStrictValueParse::Double(Text.TrimStartAndEnd(), Min, Max, Read, ENumberSyntax::Typed))
        {
            Refuse(bLimit, Key, Text, *FString::Printf(TEXT("seconds from %g to %g"), Min, Max),
                   bLimit ? *FString::Printf(TEXT("%g applies"), Value) : KeepsDefault);
            return;
        }
        Value = Read;
    }

    // A rate from 0 to 1.
    void Fraction(const TCHAR* Key, double& Value) const
    {
        FString Text;
        double Read = 0.0;
        if (!Config.GetString(Section, Key, Text, Filename))
        {
            return;
        }
        if (!FStrictValueParse::Double(Text.TrimStartAndEnd(), 0.0, 1.0, Read, ENumberSyntax::Typed))
        {
            Refuse(false, Key, Text, TEXT("a rate from 0 to 1"), KeepsDefault);
            return;
        }
        Value = Read;
    }

    void WholeMinutes(const TCHAR* Key, int32& Value, int32 Min, int32 Max) const
    {
        Value = Whole(Key, Min, Max, TEXT("minutes"), {}).Get(Value);
    }

    // A bad value sets Fallback with an Error.
    void LimitWholeMinutes(const TCHAR* Key, int32& Value, int32 Min, int32 Max, int32 Fallback) const
    {
        Value = Whole(Key, Min, Max, TEXT("minutes"), Fallback).Get(Value);
    }

    void Minutes(const TCHAR* Key, TOptional<int32>& Value, int32 Min, int32 Max) const
    {
        const TOptional<int32> Read = Whole(Key, Min, Max, TEXT("minutes"), {});
        Value = Read ? Read : Value;
    }

    // A bad value sets Fallback, never leaves the limit unset.
    void LimitMinutes(const TCHAR* Key, TOptional<int32>& Value, int32 Max, int32 Fallback) const
    {
        const TOptional<int32> Read = Whole(Key, 0, Max, TEXT("minutes"), Fallback);
        Value = Read ? Read : Value;
    }

    void Days(const TCHAR* Key, int32& Value, int32 Min, int32 Max) const
    {
        Value = Whole(Key, Min, Max, TEXT("days"), {}).Get(Value);
    }

    void TimeOfDay(const TCHAR* Key, int32& Minutes) const
    {
        FString Text;
        if (Config.GetString(Section, Key, Text, Filename) && !FLocalCalendar::ParseTimeOfDay(*Text, Minutes))
        {
            Refuse(false, Key, Text, TEXT("a local time HH:MM from 00:00 to 23:59"), KeepsDefault);
        }
    }

    // A described setting's INI value, which users without one of their own have; a bad limit sets its fallback.
    void Setting(const FLedgerSettingField& Field, FPlayTimeLedgerSettings& Settings) const
    {
        FLedgerSettingValue Value = Field.GetDefault(Settings);
        switch (Field.Type)
        {
        case ELedgerSettingType::Minutes:
        {
            TOptional<int32> Minutes;
            LimitMinutes(Field.IniKey, Minutes, Field.MaxMinutes, Field.IniFallbackMinutes);
            Value = Minutes ? FLedgerSettingValue::OfNumber(Minutes.GetValue()) : Value;
            break;
        }
        case ELedgerSettingType::Flag:
        {
            bool bValue = Value.Number.Get(0) != 0;
            Bool(Field.IniKey, bValue);
            Value = FLedgerSettingValue::OfNumber(bValue ? 1 : 0);
            break;
        }
        case ELedgerSettingType::ZoneName:
            ZoneName(Field.IniKey, Value.Text);
            break;
        default:
            checkf(false, "no INI reading for a setting of type %d", static_cast<int>(Field.Type));
        }
        Field.SetDefault(Settings, Value);
    }

    // A bad value sets Fallback, never leaves the hours open.
    void Hours(const TCHAR* Key, FPlayTimeLedgerWindowPlan& Plan, const TOptional<EDayOfWeek>& Day,
               const FPlayTimeLedgerDayWindows& Fallback) const
    {
        FString Text;
        if (!Config.GetString(Section, Key, Text, Filename))
        {
            return;
        }
        const FPlayTimeLedgerDayWindowsParse Parsed = FPlayTimeLedgerDayWindows::Parse(Text);
        if (!Parsed.Windows)
        {
            Refuse(true, Key, Text,
                   *FString::Printf(TEXT("%s (%s)"), FPlayTimeLedgerDayWindows::ExpectedForm(), *Parsed.Error),
                   *(Fallback.ToString() + TEXT(" applies")));
        }
        Plan.Set(Parsed.Windows ? Parsed.Windows.GetValue() : Fallback, Day);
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
            Refuse(false, Key, Text, TEXT("a weekday, Monday to Sunday"), KeepsDefault);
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
            Refuse(false, Key, Read, TEXT("a file path or :memory:"), KeepsDefault);
            return;
        }
        Value = Read;
    }

    void ZoneName(const TCHAR* Key, FString& Value) const
    {
        FString Read;
        if (!Config.GetString(Section, Key, Read, Filename))
        {
            return;
        }
        const FString Name = Read.TrimStartAndEnd();
        FTimeZone Zone = FTimeZone::Local();
        if (Name.IsEmpty() || !FTimeZone::FromName(Name, Zone))
        {
            Refuse(false, Key, Read, TEXT("a time zone's IANA name such as Europe/Berlin"), KeepsDefault);
            return;
        }
        Value = Name;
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
        else if (Read.Equals(TEXT("server"), ESearchCase::IgnoreCase))
        {
            Value = EPlayTimeLedgerStore::Server;
        }
        else
        {
            Refuse(false, Key, Read, TEXT("sqlite, postgres or server"), KeepsDefault);
        }
    }

    // An Error when bad: a store that cannot be reached is no store at all.
    void Url(const TCHAR* Key, FString& Value) const
    {
        FString Read;
        if (!Config.GetString(Section, Key, Read, Filename))
        {
            return;
        }
        const FString Trimmed = Read.TrimStartAndEnd();
        const bool bScheme = Trimmed.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) ||
                             Trimmed.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase);
        bool bPlain = Trimmed.Len() > 8;
        for (int32 Index = 0; bPlain && Index < Trimmed.Len(); ++Index)
        {
            bPlain = Trimmed[Index] > TEXT(' ') && Trimmed[Index] != 0x7f;
        }
        if (!bScheme || !bPlain)
        {
            Refuse(true, Key, Read, TEXT("an http:// or https:// address without blanks"),
                   TEXT("the family server is not used"));
            Value.Reset();
            return;
        }
        // Paths are the API's, appended to it.
        Value = Trimmed.EndsWith(TEXT("/")) ? Trimmed.Left(Trimmed.Len() - 1) : Trimmed;
    }

    // Kept even when bad, so a mistyped hash locks rather than opens. The text is not repeated in the log.
    void PinHash(const TCHAR* Key, FString& Value) const
    {
        FString Read;
        if (!Config.GetString(Section, Key, Read, Filename))
        {
            return;
        }
        Value = Read.TrimStartAndEnd();
        if (!FLedgerParentLock::LooksLikeHash(Value))
        {
            Refuse(true, Key, FString(TEXT("...")), TEXT("an argon2id hash as ptl-server hash-pin makes"),
                   TEXT("the changing console commands stay locked and no PIN opens them"));
        }
    }

private:
    static constexpr const TCHAR* KeepsDefault = TEXT("the default stays");

    // A whole decimal number (as the ledger's console reads them) of Unit from Min to Max; unset when
    // the key is absent. A bad value is refused: with LimitFallback an Error answering the fallback,
    // else a Warning answering unset.
    TOptional<int32> Whole(const TCHAR* Key, int32 Min, int32 Max, const TCHAR* Unit,
                           const TOptional<int32>& LimitFallback) const
    {
        FString Text;
        if (!Config.GetString(Section, Key, Text, Filename))
        {
            return {};
        }
        int32 Read = 0;
        if (FStrictValueParse::Int32(Text.TrimStartAndEnd(), Min, Max, Read, ENumberSyntax::Typed))
        {
            return Read;
        }
        const FString Outcome =
            LimitFallback ? FString::Printf(TEXT("%d applies"), LimitFallback.GetValue()) : FString(KeepsDefault);
        Refuse(LimitFallback.IsSet(), Key, Text, *FString::Printf(TEXT("whole %s from %d to %d"), Unit, Min, Max),
               *Outcome);
        return LimitFallback;
    }

    // bError for a value that would weaken a limit, which must not pass as a mere warning.
    // Names the file the line came from (of the layers merged under Filename), so it can be found.
    void Refuse(bool bError, const TCHAR* Key, const FString& Value, const TCHAR* Expected, const TCHAR* Outcome) const
    {
        const FString Source = Config.GetSourceName(Section, Key, Filename);
        if (bError)
        {
            CORE_LOG(LogPlayTimeLedger, Error, TEXT("%s [%s] %s=%s: expected %s; %s"), *Source, Section, Key, *Value,
                     Expected, Outcome);
        }
        else
        {
            CORE_LOG(LogPlayTimeLedger, Warning, TEXT("%s [%s] %s=%s: expected %s; %s"), *Source, Section, Key, *Value,
                     Expected, Outcome);
        }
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
    Read.Url(TEXT("ServerUrl"), Settings.ServerUrl);
    Read.Text(TEXT("DeviceTokenPath"), Settings.DeviceTokenPath);
    Read.PinHash(TEXT("ParentPinHash"), Settings.ParentPinHash);
    // Empty is allowed: ResolveOutboxPath then picks the place.
    Config.GetString(Section, TEXT("OutboxPath"), Settings.OutboxPath, Filename);
    Read.Seconds(TEXT("IdleTimeoutSeconds"), Settings.IdleTimeoutSeconds, 0.0, MaxSeconds);
    // Below a second a gap of one slow frame would count as nothing.
    Read.Seconds(TEXT("MaxCountedGapSeconds"), Settings.MaxCountedGapSeconds, 1.0, MaxSeconds, true);
    // Each flush is what another game on the account may overrun by, so it stays short.
    Read.Seconds(TEXT("FlushIntervalSeconds"), Settings.FlushIntervalSeconds, 1.0, MaxFlushIntervalSeconds, true);
    Read.Seconds(TEXT("ShutdownWaitSeconds"), Settings.ShutdownWaitSeconds, 0.0, MaxShutdownWaitSeconds);
    Read.Days(TEXT("MaxClockBackDays"), Settings.MaxClockBackDays, 0, MaxClockBackDaysLimit);
    Read.TimeOfDay(TEXT("DayStartsAt"), Settings.DayStartsAtMinutes);
    for (const FLedgerSettingField& Field : LedgerSettingFields)
    {
        if (Field.SetDefault)
        {
            Read.Setting(Field, Settings);
        }
    }
    Read.Minutes(TEXT("UtcOffsetMinutes"), Settings.UtcOffsetMinutes, -MaxOffsetMinutes, MaxOffsetMinutes);
    for (int32 Index = 0; Index < 7; ++Index)
    {
        Read.LimitMinutes(WeekdayKeys[Index], Settings.WeekdayMinutes[Index], MaxBudgetMinutes, FallbackDailyMinutes);
    }
    Read.Bool(TEXT("bRequestExitWhenSpent"), Settings.bRequestExitWhenSpent);
    // Every day first: a weekday's key then overrides it whatever the order in the file.
    const FPlayTimeLedgerDayWindows DefaultHours =
        FPlayTimeLedgerDayWindows::Parse(FString(FallbackAllowedHours)).Windows.GetValue();
    Read.Hours(TEXT("AllowedHours"), Settings.AllowedHours, {}, DefaultHours);
    const FPlayTimeLedgerDayWindows WeekdayFallback = Settings.AllowedHours.ForEveryDay().Get(DefaultHours);
    for (int32 Index = 0; Index < 7; ++Index)
    {
        Read.Hours(WeekdayHoursKeys[Index], Settings.AllowedHours, static_cast<EDayOfWeek>(Index), WeekdayFallback);
    }
    TOptional<int32> WarningMinutes;
    Read.Minutes(TEXT("WindowWarningMinutes"), WarningMinutes, 0, MaxBudgetMinutes);
    Settings.WindowWarningMinutes = WarningMinutes.Get(Settings.WindowWarningMinutes);
    Read.DayOfWeek(TEXT("WeekStartsOn"), Settings.WeekStartsOn);
    Read.Days(TEXT("HistoryDays"), Settings.HistoryDays, 1, MaxHistoryDays);
    Read.LimitMinutes(TEXT("HolidayMinutes"), Settings.HolidayMinutes, MaxBudgetMinutes, FallbackDailyMinutes);
    FPlayTimeLedgerWindowPlan HolidayHours;
    Read.Hours(TEXT("HolidayAllowedHours"), HolidayHours, {}, WeekdayFallback);
    Settings.HolidayAllowedHours = HolidayHours.ForEveryDay();
    Config.GetString(Section, TEXT("HolidayCalendar"), Settings.HolidayCalendar, Filename);
    // A bad break rule keeps breaks: a session of FallbackSessionMaxMinutes, a break of the default.
    Read.LimitWholeMinutes(TEXT("SessionMaxMinutes"), Settings.SessionMaxMinutes, 0, MaxBudgetMinutes,
                           FallbackSessionMaxMinutes);
    Read.LimitWholeMinutes(TEXT("BreakMinutes"), Settings.BreakMinutes, 1, MaxBudgetMinutes, Settings.BreakMinutes);
    Read.WholeMinutes(TEXT("GraceMinutes"), Settings.GraceMinutes, 0, MaxGraceMinutes);
    Read.Fraction(TEXT("GraceRate"), Settings.GraceRate);
    Settings.TitleId = ExecutableName();
    Read.Text(TEXT("TitleId"), Settings.TitleId);
    Read.LimitMinutes(TEXT("TitleDailyMinutes"), Settings.TitleDailyMinutes, MaxBudgetMinutes, FallbackDailyMinutes);
    FPlayTimeLedgerRuleSettings::ReadDates(Config, Filename, Settings);
    FPlayTimeLedgerRuleSettings::ReadHolidays(Config, Filename, Settings);
    FPlayTimeLedgerNoticeSettings::Read(Config, Filename, Settings.Notices);
    return Settings;
}

FLocalCalendar FPlayTimeLedgerSettings::MakeCalendar() const
{
    FTimeZone Zone =
        UtcOffsetMinutes.IsSet() ? FTimeZone::FixedOffset(UtcOffsetMinutes.GetValue()) : FTimeZone::Local();
    if (!TimeZone.IsEmpty())
    {
        // Leaves Zone as it is when the name is not one.
        FTimeZone::FromName(TimeZone, Zone);
    }
    return FLocalCalendar(Zone, DayStartsAtMinutes);
}

FString FPlayTimeLedgerSettings::ResolveOutboxPath() const
{
    static constexpr const TCHAR* MemoryDatabase = TEXT(":memory:");
    if (!OutboxPath.IsEmpty())
    {
        return OutboxPath;
    }
    if (Store != EPlayTimeLedgerStore::Sqlite)
    {
        return FString(TEXT("Saved/PlayTimeLedgerOutbox.db"));
    }
    if (Database == MemoryDatabase)
    {
        return FString(MemoryDatabase);
    }
    // The extension is the last dot's in the file name, not one in a folder's name nor a leading one.
    int32 NameStart = 0;
    int32 Dot = INDEX_NONE;
    for (int32 Index = 0; Index < Database.Len(); ++Index)
    {
        if (Database[Index] == TEXT('/') || Database[Index] == TEXT('\\'))
        {
            NameStart = Index + 1;
            Dot = INDEX_NONE;
        }
        else if (Database[Index] == TEXT('.') && Index > NameStart)
        {
            Dot = Index;
        }
    }
    return (Dot == INDEX_NONE ? Database : Database.Left(Dot)) + TEXT(".outbox.db");
}
