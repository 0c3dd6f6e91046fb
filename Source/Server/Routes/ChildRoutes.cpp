/*
 * Answers the parents' calls on children: listing, reading, creating, editing, granting minutes
 * and history. Each handler does its store work in one FTransaction and ends in Committed, so a
 * success is answered only after the commit. Handlers for a single child first look it up through
 * CallersChild. The changing ones write their audit entry in the same transaction as the change,
 * so that the two are kept or lost together.
 */
#include "Routes/ChildFields.h"
#include "Routes/Handlers.h"
#include "Routes/RouteSupport.h"
#include "Rules/ChildDay.h"
#include "Store/AuditLog.h"

#include "PlayTimeLedgerDay.h"

#include <map>

namespace
{
// Body is built before this function runs, so a ChildStatusJson passed in has read through Tx
// while it was still open. If the commit fails, Body is dropped.
FApiResponse Committed(FTransaction& Tx, nlohmann::json Body, int Status = 200)
{
    return Tx.Commit() ? FApiResponse::Json(std::move(Body), Status) : FApiResponse::StoreUnavailable();
}
} // namespace

namespace ChildRoutes
{
FApiResponse List(FServerContext& Context, FCall& Call)
{
    FTransaction Tx(Context.Pool);
    nlohmann::json Children = nlohmann::json::array();
    for (const FChild& Child : FamilyChildren(Tx, Call.FamilyId))
    {
        Children.push_back(ChildStatusJson(Tx, Child, Call.Now));
    }
    return Committed(Tx, {{"now", Call.Now}, {"children", Children}});
}

FApiResponse Get(FServerContext& Context, FCall& Call)
{
    FTransaction Tx(Context.Pool);
    const std::optional<FChild> Child = CallersChild(Tx, Call);
    if (!Child)
    {
        // An unset child means either a failed read or no such child for this caller; HasFailed
        // tells which, so a store failure is not reported as a 404.
        return Tx.HasFailed() ? FApiResponse::StoreUnavailable() : NotFound("child");
    }
    return Committed(Tx, ChildStatusJson(Tx, *Child, Call.Now));
}

FApiResponse Create(FServerContext& Context, FCall& Call)
{
    FChild Child;
    Child.FamilyId = Call.FamilyId;
    // Set before the fields are read, so it stands only when the body names no language.
    Child.Language = "en";
    FJsonFields Fields(Call.Body);
    if (!ReadChildFields(Fields, EPresence::Required, Child))
    {
        return Refused(Fields);
    }
    FTransaction Tx(Context.Pool);
    const std::optional<int64_t> Id = InsertChild(Tx, Child);
    if (!Id)
    {
        return Tx.HasFailed() ? FApiResponse::StoreUnavailable()
                              : FApiResponse::Error(409, "the family has a child of that account already", "account");
    }
    // The audit entry and the answer below are built from Child, so it needs its new id first.
    Child.Id = *Id;
    WriteAudit(Tx,
               {Call.FamilyId, Call.ParentId, Call.Now, "child.create", ChildKey(Child.Id), nullptr, ChildJson(Child)});
    return Committed(Tx, ChildStatusJson(Tx, Child, Call.Now), 201);
}

FApiResponse Edit(FServerContext& Context, FCall& Call)
{
    FTransaction Tx(Context.Pool);
    std::optional<FChild> Child = CallersChild(Tx, Call);
    if (!Child)
    {
        return Tx.HasFailed() ? FApiResponse::StoreUnavailable() : NotFound("child");
    }
    // Taken now because ReadChildFields changes the child in place, which would leave nothing to
    // compare with.
    const nlohmann::json Before = ChildJson(*Child);
    FJsonFields Fields(Call.Body);
    if (!ReadChildFields(Fields, EPresence::Optional, *Child))
    {
        return Refused(Fields);
    }
    nlohmann::json Old;
    nlohmann::json New;
    ChangedFields(Before, ChildJson(*Child), Old, New);
    // An edit that sets the values already held writes neither the row nor an audit entry, and
    // still answers with the child's status.
    if (!New.empty())
    {
        if (!UpdateChild(Tx, *Child))
        {
            return Tx.HasFailed()
                       ? FApiResponse::StoreUnavailable()
                       : FApiResponse::Error(409, "the family has a child of that account already", "account");
        }
        WriteAudit(Tx, {Call.FamilyId, Call.ParentId, Call.Now, "child.edit", ChildKey(Child->Id), Old, New});
    }
    return Committed(Tx, ChildStatusJson(Tx, *Child, Call.Now));
}

FApiResponse GrantMinutes(FServerContext& Context, FCall& Call)
{
    FJsonFields Fields(Call.Body);
    const auto Minutes =
        Fields.Int("minutes", -FPlayTimeLedgerDay::MaxBonusMinutes, FPlayTimeLedgerDay::MaxBonusMinutes);
    const auto Note = Fields.Text("note", 0, 200, EPresence::Optional);
    // A missing or wrong value has already recorded its own error, so only a real 0 is refused
    // here.
    if (Minutes && *Minutes == 0)
    {
        Fields.Fail("minutes", "must not be 0");
    }
    FTransaction Tx(Context.Pool);
    const std::optional<FChild> Child = CallersChild(Tx, Call);
    if (!Child)
    {
        return Tx.HasFailed() ? FApiResponse::StoreUnavailable() : NotFound("child");
    }
    // Checked after the lookup, so an unknown child answers 404 even when the body is wrong too.
    // Minutes is required, so once Finish returns true it is set and can be dereferenced below.
    if (!Fields.Finish())
    {
        return Refused(Fields);
    }
    // The day comes from the child's own limits, so it can be had only once the child is loaded.
    const std::string Today = DayText(TodayOf(Child->Limits, Call.Now));
    // Read before the change for the audit's old half; the new half uses what AddBonusMinutes
    // returns.
    const int OldBonus = DayOf(Tx, Child->Id, Today).Bonus;
    const int NewBonus = AddBonusMinutes(Tx, Child->Id, Today, static_cast<int>(*Minutes));
    WriteAudit(Tx, {Call.FamilyId,
                    Call.ParentId,
                    Call.Now,
                    *Minutes > 0 ? "child.grant" : "child.cut",
                    ChildKey(Child->Id),
                    {{"day", Today}, {"bonus", OldBonus}},
                    {{"day", Today}, {"bonus", NewBonus}, {"minutes", *Minutes}, {"note", Note.value_or("")}}});
    return Committed(Tx, ChildStatusJson(Tx, *Child, Call.Now));
}

FApiResponse History(FServerContext& Context, FCall& Call)
{
    const std::string DaysText = Call.Request.get_param_value("days");
    // 0 marks a value that is not offered; an absent parameter reads as empty text and means 7.
    const int Days = DaysText == "30" ? 30 : DaysText == "365" ? 365 : DaysText == "7" || DaysText.empty() ? 7 : 0;
    if (Days == 0)
    {
        return FApiResponse::Error(400, "days must be 7, 30 or 365", "days");
    }
    FTransaction Tx(Context.Pool);
    const std::optional<FChild> Child = CallersChild(Tx, Call);
    if (!Child)
    {
        return Tx.HasFailed() ? FApiResponse::StoreUnavailable() : NotFound("child");
    }
    const FCalendarDay Today = TodayOf(Child->Limits, Call.Now);
    // Today is one of the days: with 7 days and today as day 100, From is day 94, and 94 to 100
    // makes seven.
    const std::string From = DayText(FCalendarDay::FromDaysSinceEpoch(Today.ToDaysSinceEpoch() - (Days - 1)));
    const std::string Until = DayText(Today);
    // Gathers the rows of three queries under their day; std::greater lists the greatest day text
    // first.
    std::map<std::string, nlohmann::json, std::greater<>> ByDay;
    for (const FDayRow& Row : DaysBetween(Tx, Child->Id, From, Until))
    {
        ByDay[Row.Day] = DayRowJson(Row);
        ByDay[Row.Day]["devices"] = nlohmann::json::array();
    }
    for (const FDeviceDayRow& Row : DeviceDaysBetween(Tx, Child->Id, From, Until))
    {
        nlohmann::json& Day = ByDay[Row.Day];
        // operator[] has just added a null for a day that has device rows but no row of its own.
        // It gets a zero row, so its entry has the same fields as the others.
        if (Day.is_null())
        {
            Day = DayRowJson(FDayRow{Row.Day, 0.0, 0});
            Day["devices"] = nlohmann::json::array();
        }
        Day["devices"].push_back(
            {{"device", DeviceKey(Row.DeviceId)}, {"name", Row.DeviceName}, {"seconds", Row.Seconds}});
    }
    // A title's seconds are part of a device's, so its day is listed already.
    for (const FTitleDayRow& Row : TitleDaysFrom(Tx, Child->Id, From))
    {
        // Looked up with find, since operator[] would add an entry. This query has no upper bound,
        // so titles of a day outside the listed ones are dropped here.
        const auto Day = ByDay.find(Row.Day);
        if (Day != ByDay.end())
        {
            nlohmann::json& Titles = Day->second["titles"];
            // The first title of a day finds a null and makes it an array; later ones append to
            // it.
            Titles = Titles.is_null() ? nlohmann::json::array() : Titles;
            Titles.push_back({{"title", Row.Title}, {"seconds", Row.Seconds}});
        }
    }
    nlohmann::json List = nlohmann::json::array();
    for (auto& Entry : ByDay)
    {
        List.push_back(std::move(Entry.second));
    }
    return Committed(Tx, {{"child", ChildKey(Child->Id)}, {"from", From}, {"until", Until}, {"days", List}});
}
} // namespace ChildRoutes
