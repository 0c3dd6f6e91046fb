// A child's page, drawn from the API's answers for the child: where it stands, the chart of its
// days, "Add minutes", the weekly schedule, its requests, the family's devices and the audit log.
// The forms' handlers (ChildForms.cpp) draw it again with their error, or the new pairing code.
#pragma once

#include "Web/Pages/PageLayout.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

struct FChildPageExtras
{
    std::optional<FPageError> Error;
    // {"code": ..., "expires_at": ...} of a code just made.
    std::optional<nlohmann::json> PairingCode;
};

// The schedule's keys: every day's, then each weekday's own.
inline constexpr const char* ScheduleKeys[] = {"every_day", "Monday", "Tuesday",  "Wednesday",
                                               "Thursday",  "Friday", "Saturday", "Sunday"};

// The form ids of the page's forms, which its errors name.
namespace ChildForms
{
inline constexpr const char* Minutes = "minutes";
inline constexpr const char* Schedule = "schedule";
inline std::string RequestForm(const std::string& Id)
{
    return "request-" + Id;
}
inline std::string DeviceForm(const std::string& Id)
{
    return "device-" + Id;
}
} // namespace ChildForms

FPageAnswer RenderChildPage(FServerContext& Context, FPageCall& Call, const std::string& ChildKey,
                            const FChildPageExtras& Extras, int Status);

// The sections below the schedule (ChildSections.cpp). Zone: the child's, for the times shown.
void RequestsSection(FHtmlWriter& Html, const FPageCall& Call, const std::string& ChildKey,
                     const nlohmann::json& Requests, const std::string& Zone, const std::optional<FPageError>& Error);
void DevicesSection(FHtmlWriter& Html, const FPageCall& Call, const std::string& ChildKey,
                    const nlohmann::json& Devices, const std::string& Zone, const FChildPageExtras& Extras);
void AuditSection(FHtmlWriter& Html, const FPageCall& Call, const nlohmann::json& Audit, const std::string& Zone);

// "Monday", "every day": the label of a weekday key of the schedule (every_day or a weekday).
std::string WeekdayLabel(const FPageTexts& Texts, const std::string& Key);
