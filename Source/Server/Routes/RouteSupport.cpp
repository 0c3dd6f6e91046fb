/*
 * Resolves path arguments to rows of the caller's own family and builds the status that parents
 * see. A missing argument, a key that does not parse and an id with no row in that family all come
 * back unset, so a route gives one answer for the three.
 */
#include "Routes/RouteSupport.h"

#include "Store/PlayingRows.h"

std::optional<FChild> CallersChild(FTransaction& Tx, const FCall& Call, size_t Arg)
{
    const std::optional<int64_t> Id = Arg < Call.Args.size() ? ParseKey(Call.Args[Arg], 'c') : std::nullopt;
    return Id ? FindChild(Tx, Call.FamilyId, *Id) : std::nullopt;
}

std::optional<FDeviceRow> CallersDevice(FTransaction& Tx, const FCall& Call, size_t Arg)
{
    const std::optional<int64_t> Id = Arg < Call.Args.size() ? ParseKey(Call.Args[Arg], 'd') : std::nullopt;
    return Id ? FindDevice(Tx, Call.FamilyId, *Id) : std::nullopt;
}

nlohmann::json ChildStatusJson(FTransaction& Tx, const FChild& Child, double Now)
{
    nlohmann::json Json = ChildJson(Child);
    // The standing's keys join the child's at the top level; on a shared key the standing's value
    // would win.
    Json.update(StandingJson(Child.Limits, StandingOf(Child.Limits, Now, LatestDays(Tx, Child.Id, RecentDayCount))));
    nlohmann::json Playing = nlohmann::json::array();
    for (const FPlayingRow& Row : PlayingSince(Tx, Child.Id, Now - PlayingNowSeconds))
    {
        Playing.push_back({{"device", DeviceKey(Row.DeviceId)}, {"name", Row.DeviceName}, {"at", Row.At}});
    }
    Json["playing"] = std::move(Playing);
    return Json;
}
