/*
 * Shows parents their family's requests for more time and lets them answer one. Answer first
 * settles the request through AnswerRequest, then adds the bonus of a grant to the child's day,
 * writes the audit row and reads the request back for the reply. All of it happens in one
 * transaction, so status, bonus and audit row are kept together or not at all.
 */
#include "Routes/Handlers.h"
#include "Routes/RouteSupport.h"
#include "Rules/ChildDay.h"
#include "Store/AuditLog.h"
#include "Store/RequestRows.h"

namespace RequestRoutes
{
FApiResponse List(FServerContext& Context, FCall& Call)
{
    const std::string Status = Call.Request.get_param_value("status");
    if (!Status.empty() && Status != "pending" && Status != "all")
    {
        return FApiResponse::Error(400, "status must be pending or all", "status");
    }
    FTransaction Tx(Context.Pool);
    nlohmann::json Requests = nlohmann::json::array();
    // Only "pending" narrows the list; an absent status gives the same as "all".
    for (const FRequestRow& Request : FamilyRequests(Tx, Call.FamilyId, Status == "pending", 200))
    {
        Requests.push_back(RequestJsonForParents(Request));
    }
    if (!Tx.Commit())
    {
        return FApiResponse::StoreUnavailable();
    }
    return FApiResponse::Json({{"requests", Requests}});
}

FApiResponse Answer(FServerContext& Context, FCall& Call)
{
    FJsonFields Fields(Call.Body);
    const auto Decision = Fields.Text("decision", 1, 10);
    const auto Minutes = Fields.Int("minutes", 1, 240, EPresence::Optional);
    const auto Note = Fields.Text("note", 0, 200, EPresence::Optional);
    if (Decision && *Decision != "grant" && *Decision != "decline")
    {
        Fields.Fail("decision", "must be grant or decline");
    }
    // Minutes with a decline contradict it, so the body is refused and the minutes are not
    // silently dropped.
    if (Decision && *Decision == "decline" && Minutes)
    {
        Fields.Fail("minutes", "is for a grant only");
    }
    // The argument comes without the "r_" that ParseKey expects, so it is put back first. One that
    // does not parse leaves Id empty, skips the query and ends as not found.
    const std::optional<int64_t> Id = Call.Args.empty() ? std::nullopt : ParseKey("r_" + Call.Args[0], 'r');
    FTransaction Tx(Context.Pool);
    const std::optional<FRequestRow> Request = Id ? FindRequest(Tx, Call.FamilyId, *Id) : std::nullopt;
    if (!Request)
    {
        return Tx.HasFailed() ? FApiResponse::StoreUnavailable() : NotFound("request");
    }
    if (!Fields.Finish())
    {
        return Refused(Fields);
    }
    const bool bGrant = *Decision == "grant";
    // A grant without minutes gives what was asked for: for a request of 30, leaving them out
    // grants 30 and sending 15 grants 15. A decline carries none.
    const std::optional<int> Granted =
        bGrant ? std::optional<int>(static_cast<int>(Minutes.value_or(Request->Minutes))) : std::nullopt;
    // Must come before the bonus is added: when the request was answered already this returns
    // false, and the early return keeps a second grant from adding minutes again.
    if (!AnswerRequest(Tx, Request->Id, bGrant ? "granted" : "declined", Granted, Note.value_or(""), Call.ParentId,
                       Call.Now))
    {
        return Tx.HasFailed() ? FApiResponse::StoreUnavailable()
                              : FApiResponse::Error(409, "the request was answered already");
    }
    nlohmann::json New = {{"status", bGrant ? "granted" : "declined"}, {"note", Note.value_or("")}};
    if (Granted)
    {
        const std::optional<FChild> Child = FindChild(Tx, Call.FamilyId, Request->ChildId);
        if (Child)
        {
            // The bonus goes to the child's today at the time of the answer, which may be later
            // than the day the request was filed under.
            const std::string Today = DayText(TodayOf(Child->Limits, Call.Now));
            New["day"] = Today;
            New["bonus"] = AddBonusMinutes(Tx, Child->Id, Today, *Granted);
            New["granted_minutes"] = *Granted;
        }
    }
    WriteAudit(Tx, {Call.FamilyId,
                    Call.ParentId,
                    Call.Now,
                    bGrant ? "request.grant" : "request.decline",
                    "r_" + std::to_string(Request->Id),
                    {{"status", "pending"}, {"minutes", Request->Minutes}},
                    New});
    // Request still holds the row as it was before the answer, so it is read again, inside the
    // transaction, for the reply.
    const std::optional<FRequestRow> Answered = FindRequest(Tx, Call.FamilyId, Request->Id);
    if (!Tx.Commit() || !Answered)
    {
        return FApiResponse::StoreUnavailable();
    }
    return FApiResponse::Json(RequestJsonForParents(*Answered));
}
} // namespace RequestRoutes
