// FLedgerSettingField: the one description of each per-user setting kept as a single value: its name,
// type, range, INI key, console word and column. Both stores' statements and schemas, the outbox, the
// console's setting commands and the INI's defaults are made from LedgerSettingFields, so a setting is
// added by its field in FPlayTimeLedgerUserSettings, its row here and, with a console word, its row in
// the console's table (LedgerCommands.cpp keeps the help's order).
//
//   for (const FLedgerSettingField& Field : LedgerSettingFields)
//   {
//       Bind(Field.Column, Field.Get(Settings));   // and Field.Set(Settings, Read(Field.Column)) back
//   }
//
// A user's play windows are rows of their own (FLedgerWindowRows) and stay out of the table; their
// one-off days are one text, so they are in it.
#pragma once

#include "Containers/Optional.h"
#include "CoreTypes.h"
#include "PlayTimeLedgerDay.h"
#include "PlayTimeLedgerSettings.h"
#include "PlayTimeLedgerUserSettings.h"
#include "Strings/String.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

enum class ELedgerSettingType : uint8
{
    // TOptional<int32> from 0 to Max minutes; unset: the INI's.
    Minutes,
    // A bool, never unset.
    Flag,
    // An IANA zone name this machine knows; empty: the INI's.
    ZoneName,
    // A catalog's language ("de"); empty: the ledger's.
    Language,
    // FPlayTimeLedgerDates in its one-text form; empty: none.
    Dates,
    // TOptional<FCalendarDay> as YYYY-MM-DD.
    Day,
};

// A setting's value as every store keeps it: null, a whole number or a text. Empty text is kept as null.
struct FLedgerSettingValue
{
    TOptional<int64> Number;
    FString Text;

    bool IsNull() const { return !Number && Text.IsEmpty(); }
    bool operator==(const FLedgerSettingValue&) const = default;
    static FLedgerSettingValue Null() { return {}; }
    static FLedgerSettingValue OfNumber(int64 Value) { return {Value, FString()}; }
    static FLedgerSettingValue OfText(const FString& Value) { return {{}, Value}; }
};

struct FLedgerSettingField
{
    // What the setting is, for a reader of the table and a failing test's trace.
    const TCHAR* Name = nullptr;
    ELedgerSettingType Type = ELedgerSettingType::Minutes;
    // For Minutes: the largest the console and the INI take (the least is 0).
    int32 MaxMinutes = 0;
    // The column in ledger_users of both stores and in the outbox's settings and cache.
    const char* Column = nullptr;
    // The version of the stores' schema that added the column (1: the first), and of the outbox's
    // (2: the oldest one it upgrades). A new field takes the next version of each, which the schemas'
    // versions then are, so files kept so far gain its column when they are opened.
    int32 SchemaSince = 1;
    int32 OutboxSince = 2;
    // The [PlayTimeLedger] key whose value a user without one of their own has; null: none.
    const TCHAR* IniKey = nullptr;
    // A bad INI value of Minutes applies this, never no limit.
    int32 IniFallbackMinutes = 0;
    // The sub-command that sets it, its syntax after the word and its help; null: none.
    const TCHAR* ConsoleWord = nullptr;
    const TCHAR* ConsoleSyntax = nullptr;
    const TCHAR* ConsoleHelp = nullptr;
    // Whether the parents' PIN guards the console's change (a language is the child's own choice).
    bool bGuardedByPin = true;
    // The field in the family server's device answer; null: the server does not send it.
    const char* JsonName = nullptr;

    FLedgerSettingValue (*Get)(const FPlayTimeLedgerUserSettings& Settings) = nullptr;
    // Sets the field from a value a store kept; minutes beyond any limit's range read as the largest.
    void (*Set)(FPlayTimeLedgerUserSettings& Settings, const FLedgerSettingValue& Value) = nullptr;
    // The INI's value that stands for the user's own, and where ReadFromConfig puts it; null: read elsewhere.
    FLedgerSettingValue (*GetDefault)(const FPlayTimeLedgerSettings& Settings) = nullptr;
    void (*SetDefault)(FPlayTimeLedgerSettings& Settings, const FLedgerSettingValue& Value) = nullptr;

    // Number columns (Minutes, Flag) hold whole numbers, the others text.
    constexpr bool IsNumber() const { return Type == ELedgerSettingType::Minutes || Type == ELedgerSettingType::Flag; }
};

namespace LedgerSettingAccess
{
template <typename> struct TMemberOf;
template <typename OwnerType, typename ValueType> struct TMemberOf<ValueType OwnerType::*>
{
    using FOwner = OwnerType;
    using FValue = ValueType;
};
template <auto Member> using TOwnerOf = typename TMemberOf<decltype(Member)>::FOwner;
template <auto Member> using TValueOf = typename TMemberOf<decltype(Member)>::FValue;

// A member of type TOptional<int32> (minutes), bool or FString.
template <auto Member> FLedgerSettingValue Get(const TOwnerOf<Member>& Owner)
{
    const TValueOf<Member>& Value = Owner.*Member;
    if constexpr (std::is_same_v<TValueOf<Member>, bool>)
    {
        return FLedgerSettingValue::OfNumber(Value ? 1 : 0);
    }
    else if constexpr (std::is_same_v<TValueOf<Member>, TOptional<int32>>)
    {
        return Value ? FLedgerSettingValue::OfNumber(Value.GetValue()) : FLedgerSettingValue::Null();
    }
    else
    {
        return FLedgerSettingValue::OfText(Value);
    }
}
template <auto Member> void Set(TOwnerOf<Member>& Owner, const FLedgerSettingValue& Value)
{
    TValueOf<Member>& Field = Owner.*Member;
    if constexpr (std::is_same_v<TValueOf<Member>, bool>)
    {
        Field = Value.Number.Get(0) != 0;
    }
    else if constexpr (std::is_same_v<TValueOf<Member>, TOptional<int32>>)
    {
        Field = Value.Number ? TOptional<int32>(static_cast<int32>(
                                   std::clamp<int64>(Value.Number.GetValue(), 0, FPlayTimeLedgerDay::MaxStoredMinutes)))
                             : TOptional<int32>();
    }
    else
    {
        Field = Value.Text;
    }
}
inline FLedgerSettingValue GetDates(const FPlayTimeLedgerUserSettings& Settings)
{
    return FLedgerSettingValue::OfText(Settings.Dates.ToString());
}
inline void SetDates(FPlayTimeLedgerUserSettings& Settings, const FLedgerSettingValue& Value)
{
    Settings.Dates = FPlayTimeLedgerDates::Parse(Value.Text);
}
inline FLedgerSettingValue GetGraceDay(const FPlayTimeLedgerUserSettings& Settings)
{
    return FLedgerSettingValue::OfText(Settings.GraceDay ? Settings.GraceDay->ToString() : FString());
}
inline void SetGraceDay(FPlayTimeLedgerUserSettings& Settings, const FLedgerSettingValue& Value)
{
    Settings.GraceDay = FPlayTimeLedgerDates::ParseDay(Value.Text);
}
inline FLedgerSettingValue GetDefaultLanguage(const FPlayTimeLedgerSettings& Settings)
{
    return FLedgerSettingValue::OfText(Settings.Notices.Language);
}
} // namespace LedgerSettingAccess

// In the stores' column order.
inline constexpr FLedgerSettingField LedgerSettingFields[] = {
    {.Name = TEXT("budget"),
     .Type = ELedgerSettingType::Minutes,
     .MaxMinutes = FPlayTimeLedgerSettings::MaxBudgetMinutes,
     .Column = "budget_minutes",
     .IniKey = TEXT("DailyMinutes"),
     .IniFallbackMinutes = FPlayTimeLedgerSettings::FallbackDailyMinutes,
     .ConsoleWord = TEXT("BUDGET"),
     .ConsoleSyntax = TEXT("N MINUTES|none"),
     .ConsoleHelp = TEXT("the user's own daily budget (0..1440); none goes back to the configured one"),
     .JsonName = "budget_minutes",
     .Get = &LedgerSettingAccess::Get<&FPlayTimeLedgerUserSettings::BudgetMinutes>,
     .Set = &LedgerSettingAccess::Set<&FPlayTimeLedgerUserSettings::BudgetMinutes>,
     .GetDefault = &LedgerSettingAccess::Get<&FPlayTimeLedgerSettings::DailyMinutes>,
     .SetDefault = &LedgerSettingAccess::Set<&FPlayTimeLedgerSettings::DailyMinutes>},
    {.Name = TEXT("limited"),
     .Type = ELedgerSettingType::Flag,
     .Column = "limited",
     .IniKey = TEXT("bLimitedByDefault"),
     .ConsoleWord = TEXT("LIMIT"),
     .ConsoleSyntax = TEXT("N true|false"),
     .ConsoleHelp = TEXT("whether the play-time limit applies to the user"),
     .JsonName = "limited",
     .Get = &LedgerSettingAccess::Get<&FPlayTimeLedgerUserSettings::bLimited>,
     .Set = &LedgerSettingAccess::Set<&FPlayTimeLedgerUserSettings::bLimited>,
     .GetDefault = &LedgerSettingAccess::Get<&FPlayTimeLedgerSettings::bLimitedByDefault>,
     .SetDefault = &LedgerSettingAccess::Set<&FPlayTimeLedgerSettings::bLimitedByDefault>},
    {.Name = TEXT("weekly cap"),
     .Type = ELedgerSettingType::Minutes,
     .MaxMinutes = FPlayTimeLedgerSettings::MaxWeeklyMinutes,
     .Column = "weekly_minutes",
     .SchemaSince = 2,
     .IniKey = TEXT("WeeklyMinutes"),
     .IniFallbackMinutes = FPlayTimeLedgerSettings::FallbackWeeklyMinutes,
     .ConsoleWord = TEXT("WEEKLY"),
     .ConsoleSyntax = TEXT("N MINUTES|none"),
     .ConsoleHelp = TEXT("the user's own weekly cap (0..10080); none goes back to the configured one"),
     .JsonName = "weekly_minutes",
     .Get = &LedgerSettingAccess::Get<&FPlayTimeLedgerUserSettings::WeeklyMinutes>,
     .Set = &LedgerSettingAccess::Set<&FPlayTimeLedgerUserSettings::WeeklyMinutes>,
     .GetDefault = &LedgerSettingAccess::Get<&FPlayTimeLedgerSettings::WeeklyMinutes>,
     .SetDefault = &LedgerSettingAccess::Set<&FPlayTimeLedgerSettings::WeeklyMinutes>},
    {.Name = TEXT("monthly cap"),
     .Type = ELedgerSettingType::Minutes,
     .MaxMinutes = FPlayTimeLedgerSettings::MaxMonthlyMinutes,
     .Column = "monthly_minutes",
     .SchemaSince = 2,
     .IniKey = TEXT("MonthlyMinutes"),
     .IniFallbackMinutes = FPlayTimeLedgerSettings::FallbackMonthlyMinutes,
     .ConsoleWord = TEXT("MONTHLY"),
     .ConsoleSyntax = TEXT("N MINUTES|none"),
     .ConsoleHelp = TEXT("the user's own monthly cap (0..44640); none goes back to the configured one"),
     .JsonName = "monthly_minutes",
     .Get = &LedgerSettingAccess::Get<&FPlayTimeLedgerUserSettings::MonthlyMinutes>,
     .Set = &LedgerSettingAccess::Set<&FPlayTimeLedgerUserSettings::MonthlyMinutes>,
     .GetDefault = &LedgerSettingAccess::Get<&FPlayTimeLedgerSettings::MonthlyMinutes>,
     .SetDefault = &LedgerSettingAccess::Set<&FPlayTimeLedgerSettings::MonthlyMinutes>},
    {.Name = TEXT("time zone"),
     .Type = ELedgerSettingType::ZoneName,
     .Column = "time_zone",
     .SchemaSince = 3,
     .IniKey = TEXT("TimeZone"),
     .ConsoleWord = TEXT("ZONE"),
     .ConsoleSyntax = TEXT("N NAME|none"),
     .ConsoleHelp = TEXT("the user's own time zone (Europe/Berlin); none goes back to the configured one"),
     .JsonName = "zone",
     .Get = &LedgerSettingAccess::Get<&FPlayTimeLedgerUserSettings::TimeZone>,
     .Set = &LedgerSettingAccess::Set<&FPlayTimeLedgerUserSettings::TimeZone>,
     .GetDefault = &LedgerSettingAccess::Get<&FPlayTimeLedgerSettings::TimeZone>,
     .SetDefault = &LedgerSettingAccess::Set<&FPlayTimeLedgerSettings::TimeZone>},
    // The INI's Language is read with the notices' settings (FPlayTimeLedgerNoticeSettings::Read).
    {.Name = TEXT("language"),
     .Type = ELedgerSettingType::Language,
     .Column = "language",
     .SchemaSince = 4,
     .OutboxSince = 3,
     .IniKey = TEXT("Language"),
     .ConsoleWord = TEXT("LANGUAGE"),
     .ConsoleSyntax = TEXT("N LANGUAGE|none"),
     .ConsoleHelp = TEXT("the language of the user's texts (de, zh-Hans); none goes back to the configured one"),
     .bGuardedByPin = false,
     .Get = &LedgerSettingAccess::Get<&FPlayTimeLedgerUserSettings::Language>,
     .Set = &LedgerSettingAccess::Set<&FPlayTimeLedgerUserSettings::Language>,
     .GetDefault = &LedgerSettingAccess::GetDefaultLanguage},
    // Set by the console's DATE and by RequestGrace, whose grammars are their own.
    {.Name = TEXT("one-off days"),
     .Type = ELedgerSettingType::Dates,
     .Column = "dates",
     .SchemaSince = 5,
     .OutboxSince = 4,
     .Get = &LedgerSettingAccess::GetDates,
     .Set = &LedgerSettingAccess::SetDates},
    {.Name = TEXT("grace day"),
     .Type = ELedgerSettingType::Day,
     .Column = "grace_day",
     .SchemaSince = 5,
     .OutboxSince = 4,
     .Get = &LedgerSettingAccess::GetGraceDay,
     .Set = &LedgerSettingAccess::SetGraceDay},
};
inline constexpr int32 NumLedgerSettingFields = static_cast<int32>(std::size(LedgerSettingFields));

// The newest schema versions any field needs; a store's own version is at least this.
constexpr int32 LedgerSettingsSchemaVersion()
{
    int32 Version = 0;
    for (const FLedgerSettingField& Field : LedgerSettingFields)
    {
        Version = std::max(Version, Field.SchemaSince);
    }
    return Version;
}
constexpr int32 LedgerSettingsOutboxVersion()
{
    int32 Version = 0;
    for (const FLedgerSettingField& Field : LedgerSettingFields)
    {
        Version = std::max(Version, Field.OutboxSince);
    }
    return Version;
}

// The place of the field whose console word is Word (letter case as written here); INDEX_NONE for none.
constexpr int32 LedgerSettingIndex(const TCHAR* Word)
{
    for (int32 Index = 0; Index < NumLedgerSettingFields; ++Index)
    {
        const TCHAR* Own = LedgerSettingFields[Index].ConsoleWord;
        int32 Char = 0;
        while (Own && Own[Char] && Own[Char] == Word[Char])
        {
            ++Char;
        }
        if (Own && Own[Char] == Word[Char])
        {
            return Index;
        }
    }
    return INDEX_NONE;
}
