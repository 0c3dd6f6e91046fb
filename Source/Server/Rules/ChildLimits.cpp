/*
 * Converts budgets and play windows between the ledger's types and JSON objects keyed by every_day
 * or a weekday name. Writing leaves out what is unset, so an absent key and an unset value mean
 * the same both ways. Reading goes through a nested FJsonFields, Entries, whose error is handed to
 * the caller's Fields; an unset result therefore means that Fields holds the reason.
 */
#include "Rules/ChildLimits.h"

#include "PlayTimeLedgerDayWindows.h"
#include "PlayTimeLedgerSettings.h"
#include "Schedule/Weekday.h"
#include "Time/TimeZone.h"

namespace
{
constexpr const char* EveryDayKey = "every_day";

std::string Utf8(const FString& Text)
{
    return Text.ToUtf8().Get();
}

// The weekday of a key, or unset for every_day; false for any other key.
bool ReadDayKey(const std::string& Key, std::optional<EDayOfWeek>& OutDay)
{
    if (Key == EveryDayKey)
    {
        OutDay.reset();
        return true;
    }
    // The comparison is exact, so "saturday" matches nothing here although ParseWeekday takes any
    // letter case.
    for (int Index = 0; Index < NumDaysOfWeek; ++Index)
    {
        if (Key == WeekdayName(static_cast<EDayOfWeek>(Index)))
        {
            OutDay = static_cast<EDayOfWeek>(Index);
            return true;
        }
    }
    return false;
}
} // namespace

std::string WeekdayName(EDayOfWeek Day)
{
    return Utf8(FString(DayOfWeekName(Day)));
}

std::optional<EDayOfWeek> ParseWeekday(const std::string& Text)
{
    const TOptional<EDayOfWeek> Day = ParseDayOfWeek(*FString::FromUtf8(Text.c_str(), static_cast<int32>(Text.size())));
    if (!Day)
    {
        return std::nullopt;
    }
    return Day.GetValue();
}

nlohmann::json BudgetsToJson(const FChildBudgets& Budgets)
{
    nlohmann::json Json = nlohmann::json::object();
    if (Budgets.EveryDay)
    {
        Json[EveryDayKey] = *Budgets.EveryDay;
    }
    for (int Index = 0; Index < NumDaysOfWeek; ++Index)
    {
        // Tests whether a budget is set, not its value: a budget of 0 minutes is written as 0,
        // while an unset one gets no key.
        if (Budgets.Weekday[Index])
        {
            Json[WeekdayName(static_cast<EDayOfWeek>(Index))] = *Budgets.Weekday[Index];
        }
    }
    return Json;
}

nlohmann::json WindowsToJson(const FPlayTimeLedgerWindowPlan& Windows)
{
    nlohmann::json Json = nlohmann::json::object();
    if (Windows.ForEveryDay())
    {
        Json[EveryDayKey] = Utf8(Windows.ForEveryDay().GetValue().ToString());
    }
    for (int Index = 0; Index < NumDaysOfWeek; ++Index)
    {
        // Only the weekday's own windows are wanted. Writing the every-day ones under each weekday
        // would turn them into overrides when read back.
        const auto& Own = Windows.ForWeekdayOnly(static_cast<EDayOfWeek>(Index));
        if (Own)
        {
            Json[WeekdayName(static_cast<EDayOfWeek>(Index))] = Utf8(Own.GetValue().ToString());
        }
    }
    return Json;
}

std::optional<FChildBudgets> BudgetsFromJson(const nlohmann::json& Value, FJsonFields& Fields, const char* Field)
{
    // Entries carries the outer field's name, so an error names the full path, such as
    // "budgets.Saturday".
    FJsonFields Entries(Value, Fields.FieldName(Field));
    FChildBudgets Budgets;
    for (const auto& Item : Value.items())
    {
        std::optional<EDayOfWeek> Day;
        if (!ReadDayKey(Item.key(), Day))
        {
            // The unknown key has not been read through Entries, which leaves it for Finish below
            // to refuse.
            break;
        }
        // A value of the wrong type or outside the range comes back unset and is noted in Entries.
        // The loop may go on, because Finish then fails and the budgets gathered so far are
        // dropped.
        const std::optional<int64_t> Minutes =
            Entries.Int(Item.key().c_str(), 0, FPlayTimeLedgerSettings::MaxBudgetMinutes);
        (Day ? Budgets.Weekday[static_cast<int>(*Day)] : Budgets.EveryDay) =
            Minutes ? std::optional<int>(static_cast<int>(*Minutes)) : std::nullopt;
    }
    if (!Entries.Finish())
    {
        Fields.TakeError(Entries.GetError());
        return std::nullopt;
    }
    return Budgets;
}

std::optional<FPlayTimeLedgerWindowPlan> WindowsFromJson(const nlohmann::json& Value, FJsonFields& Fields,
                                                         const char* Field)
{
    FJsonFields Entries(Value, Fields.FieldName(Field));
    FPlayTimeLedgerWindowPlan Plan;
    // Held back until the loop ends because setting it on Plan would drop weekdays already there.
    // The JSON object iterates in key order, not in the order sent, and capitals sort before small
    // letters, so "Sunday" comes before "every_day".
    std::optional<FPlayTimeLedgerDayWindows> EveryDay;
    for (const auto& Item : Value.items())
    {
        std::optional<EDayOfWeek> Day;
        if (!ReadDayKey(Item.key(), Day))
        {
            break;
        }
        const std::optional<std::string> Text = Entries.Text(Item.key().c_str(), 1, 200);
        if (!Text)
        {
            // Entries already holds the error for this key, so stopping is enough.
            break;
        }
        const FPlayTimeLedgerDayWindowsParse Parsed =
            FPlayTimeLedgerDayWindows::Parse(FString::FromUtf8(Text->c_str(), static_cast<int32>(Text->size())));
        if (!Parsed.Windows)
        {
            // The text was a string of allowed length but not valid hours, which Entries cannot
            // know by itself; Fail records it with the expected form and the parser's own reason.
            Entries.Fail(Item.key(), "is not " + Utf8(FString(FPlayTimeLedgerDayWindows::ExpectedForm())) + ": " +
                                         Utf8(Parsed.Error));
            break;
        }
        if (Day)
        {
            Plan.Set(Parsed.Windows.GetValue(), Day.value());
        }
        else
        {
            EveryDay = Parsed.Windows.GetValue();
        }
    }
    if (!Entries.Finish())
    {
        Fields.TakeError(Entries.GetError());
        return std::nullopt;
    }
    // Example: {"every_day": "07:00-20:00", "Sunday": "none"} reaches this point with Sunday in
    // Plan and the hours in EveryDay. The new plan gets the hours first, then Sunday's "none" over
    // them.
    if (EveryDay)
    {
        // Set for every day drops the weekdays set before; keep them by setting them again.
        FPlayTimeLedgerWindowPlan WithEveryDay;
        WithEveryDay.Set(*EveryDay, {});
        for (int Index = 0; Index < NumDaysOfWeek; ++Index)
        {
            const auto& Own = Plan.ForWeekdayOnly(static_cast<EDayOfWeek>(Index));
            if (Own)
            {
                WithEveryDay.Set(Own.GetValue(), static_cast<EDayOfWeek>(Index));
            }
        }
        return WithEveryDay;
    }
    // Without an every_day entry the weekdays stand alone; an empty object gives an empty plan and
    // is not an error.
    return Plan;
}

bool IsKnownZone(const std::string& Name)
{
    FTimeZone Zone = FTimeZone::FixedOffset(0);
    // Zone is only a place for FromName to write to; the answer is whether the name was found. An
    // empty name is refused without a lookup.
    return !Name.empty() && FTimeZone::FromName(FString::FromUtf8(Name.c_str(), static_cast<int32>(Name.size())), Zone);
}
