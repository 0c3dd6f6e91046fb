// FChildLimits: what parents set for a child, held in the ledger's own rule types: budgets per
// weekday over an every-day budget, the window plan (FPlayTimeLedgerWindowPlan), weekly and monthly
// caps, the zone and the hour a day starts. The JSON forms here are the API's and the store's:
//
//   "budgets": {"every_day": 60, "Saturday": 90}          // absent: no daily budget that day
//   "windows": {"every_day": "07:00-20:00", "Sunday": "none"}
#pragma once

#include "PlayTimeLedgerWindowPlan.h"
#include "Time/CalendarDay.h"
#include "Time/LocalCalendar.h"
#include "Json/JsonFields.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

struct FChildBudgets
{
    std::optional<int> EveryDay;
    std::optional<int> Weekday[7];

    bool operator==(const FChildBudgets&) const = default;
};

struct FChildLimits
{
    bool bLimited = true;
    FChildBudgets Budgets;
    FPlayTimeLedgerWindowPlan Windows;
    std::optional<int> WeeklyMinutes;
    std::optional<int> MonthlyMinutes;
    std::string Zone = "UTC";
    int DayStartsAtMinutes = FLocalCalendar::DefaultDayStartsAtMinutes;
    EDayOfWeek WeekStartsOn = EDayOfWeek::Monday;
};

// "Monday" ... "Sunday".
std::string WeekdayName(EDayOfWeek Day);
// A full English weekday name, any letter case.
std::optional<EDayOfWeek> ParseWeekday(const std::string& Text);

nlohmann::json BudgetsToJson(const FChildBudgets& Budgets);
nlohmann::json WindowsToJson(const FPlayTimeLedgerWindowPlan& Windows);
// Read through Fields, so a bad entry fails naming it ("budgets.Saturday"); keys are every_day or a
// weekday; budgets 0 to 1440 minutes; windows as the ledger's hours ("07:00-21:00", any, none).
std::optional<FChildBudgets> BudgetsFromJson(const nlohmann::json& Value, FJsonFields& Fields, const char* Field);
std::optional<FPlayTimeLedgerWindowPlan> WindowsFromJson(const nlohmann::json& Value, FJsonFields& Fields,
                                                         const char* Field);

// Whether the tz database knows the IANA name.
bool IsKnownZone(const std::string& Name);
