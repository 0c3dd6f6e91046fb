/*
 * Copies a request's child fields onto an FChild and works out what an edit changed.
 * ReadChildFields serves both creating and editing: fields present in the body overwrite the
 * child's, absent ones leave it alone, and errors collect in the FJsonFields it is given.
 * ChangedFields then compares the child's JSON from before and after to give the audit its old and
 * new halves.
 */
#include "Routes/ChildFields.h"

#include "PlayTimeLedgerSettings.h"

namespace
{
// Checks the characters only, so "pt-BR" passes and "pt BR" does not.
bool IsLanguageTag(const std::string& Text)
{
    return !Text.empty() &&
           Text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
               std::string::npos;
}

// Unset stays unset, which is how a null in the body clears a cap.
std::optional<int> Narrow(const std::optional<int64_t>& Value)
{
    return Value ? std::optional<int>(static_cast<int>(*Value)) : std::nullopt;
}
} // namespace

bool ReadChildFields(FJsonFields& Fields, EPresence NameAndAccount, FChild& Child)
{
    FChildLimits& Limits = Child.Limits;
    if (const auto Name = Fields.Text("name", 1, 80, NameAndAccount))
    {
        Child.Name = *Name;
    }
    if (const auto Account = Fields.Text("account", 1, 200, NameAndAccount))
    {
        Child.Account = *Account;
    }
    if (const auto Language = Fields.Text("language", 1, 35, EPresence::Optional))
    {
        if (!IsLanguageTag(*Language))
        {
            // Reading goes on after a failure here and in the fields below, and the bad value is
            // still stored. That is harmless only because Finish then returns false and the caller
            // drops the child.
            Fields.Fail("language", "must be a language tag such as de or pt-BR");
        }
        Child.Language = *Language;
    }
    if (const auto Zone = Fields.Text("zone", 1, 64, EPresence::Optional))
    {
        if (!IsKnownZone(*Zone))
        {
            Fields.Fail("zone", "is no zone of the tz database (an IANA name such as Europe/Berlin)");
        }
        Limits.Zone = *Zone;
    }
    // Four to five characters leave room for both "7:30" and "07:30".
    if (const auto DayStart = Fields.Text("day_starts_at", 4, 5, EPresence::Optional))
    {
        int32 Minutes = 0;
        if (!FLocalCalendar::ParseTimeOfDay(*FString::FromUtf8(DayStart->c_str(), static_cast<int32>(DayStart->size())),
                                            Minutes))
        {
            Fields.Fail("day_starts_at", "must be a time of day from 00:00 to 23:59");
        }
        Limits.DayStartsAtMinutes = Minutes;
    }
    if (const auto WeekStart = Fields.Text("week_starts_on", 1, 12, EPresence::Optional))
    {
        const std::optional<EDayOfWeek> Day = ParseWeekday(*WeekStart);
        if (!Day)
        {
            Fields.Fail("week_starts_on", "must be a weekday (Monday ... Sunday)");
        }
        Limits.WeekStartsOn = Day.value_or(Limits.WeekStartsOn);
    }
    if (const auto Limited = Fields.Bool("limited", EPresence::Optional))
    {
        Limits.bLimited = *Limited;
    }
    if (const nlohmann::json* Budgets = Fields.Object("budgets", EPresence::Optional))
    {
        // The nested reader gets the same Fields and the name to report under, so its errors end
        // up in this object's result.
        if (const auto Read = BudgetsFromJson(*Budgets, Fields, "budgets"))
        {
            Limits.Budgets = *Read;
        }
    }
    if (const nlohmann::json* Windows = Fields.Object("windows", EPresence::Optional))
    {
        if (const auto Read = WindowsFromJson(*Windows, Fields, "windows"))
        {
            Limits.Windows = *Read;
        }
    }
    const auto Weekly = Fields.NullableInt("weekly_minutes", 0, FPlayTimeLedgerSettings::MaxWeeklyMinutes);
    // bPresent, not Value, decides: with null it is true and the cap is cleared, while an absent
    // field keeps the old cap.
    if (Weekly.bPresent)
    {
        Limits.WeeklyMinutes = Narrow(Weekly.Value);
    }
    const auto Monthly = Fields.NullableInt("monthly_minutes", 0, FPlayTimeLedgerSettings::MaxMonthlyMinutes);
    if (Monthly.bPresent)
    {
        Limits.MonthlyMinutes = Narrow(Monthly.Value);
    }
    // Has to follow the last read, as it refuses the fields not asked for by then.
    return Fields.Finish();
}

// Walks the keys of After, so a key found only in Before is not reported. {"a":1,"b":2} against
// {"a":1,"b":3,"c":4} gives old {"b":2,"c":null} and new {"b":3,"c":4}.
void ChangedFields(const nlohmann::json& Before, const nlohmann::json& After, nlohmann::json& OutOld,
                   nlohmann::json& OutNew)
{
    OutOld = nlohmann::json::object();
    OutNew = nlohmann::json::object();
    for (const auto& Item : After.items())
    {
        const auto Old = Before.find(Item.key());
        if (Old == Before.end() || *Old != Item.value())
        {
            OutOld[Item.key()] = Old == Before.end() ? nlohmann::json(nullptr) : *Old;
            OutNew[Item.key()] = Item.value();
        }
    }
}
