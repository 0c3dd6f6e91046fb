// What several route areas share: the caller's child or device from a path key, a child's status
// for parents, and the answer to a body that failed its checks.
#pragma once

#include "Http/RouteTable.h"
#include "Store/ChildRows.h"
#include "Store/DeviceRows.h"
#include "Json/JsonFields.h"

#include <optional>

// The child of the caller's family that the path's "c_N" names; unset (answer 404) for any other.
std::optional<FChild> CallersChild(FTransaction& Tx, const FCall& Call, size_t Arg = 0);
std::optional<FDeviceRow> CallersDevice(FTransaction& Tx, const FCall& Call, size_t Arg = 0);

// The child's settings with where it stands now (today, the week, the month, the window).
nlohmann::json ChildStatusJson(FTransaction& Tx, const FChild& Child, double Now);

inline FApiResponse NotFound(const char* What)
{
    return FApiResponse::Error(404, std::string("no such ") + What);
}
inline FApiResponse Refused(const FJsonFields& Fields)
{
    return FApiResponse::FromError(Fields.GetError());
}
// Days a device or a child refers to lie within two days of the child's today.
inline constexpr int64_t MaxDaysFromToday = 2;
// How many of a child's latest days reach back over a month and a week.
inline constexpr int RecentDayCount = 37;
