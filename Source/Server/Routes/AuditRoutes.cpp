/*
 * Answers a page of the family's audit log. The query's limit and before are checked first, so a
 * wrong one is refused without opening a transaction; the rows read go out only if the commit
 * succeeds.
 */
#include "Routes/Handlers.h"
#include "Routes/RouteSupport.h"
#include "Store/AuditLog.h"
#include "Strings/StrictValueParse.h"

namespace
{
// A whole number in [Min, Max] from a query parameter; Fallback when absent, unset when wrong.
std::optional<int64_t> QueryNumber(const httplib::Request& Request, const char* Name, int64_t Min, int64_t Max,
                                   int64_t Fallback)
{
    if (!Request.has_param(Name))
    {
        return Fallback;
    }
    const std::string Text = Request.get_param_value(Name);
    int64_t Value = 0;
    if (!FStrictValueParse::Int64(Text, Min, Max, Value))
    {
        return std::nullopt;
    }
    return Value;
}
} // namespace

namespace AuditRoutes
{
FApiResponse List(FServerContext& Context, FCall& Call)
{
    const std::optional<int64_t> Limit = QueryNumber(Call.Request, "limit", 1, 500, 100);
    // Without the parameter the bound is INT64_MAX, which no int64_t exceeds.
    const std::optional<int64_t> Before = QueryNumber(Call.Request, "before", 1, INT64_MAX, INT64_MAX);
    if (!Limit || !Before)
    {
        // When both are wrong, limit is the one named.
        return FApiResponse::Error(400, std::string(Limit ? "before" : "limit") + " is out of range",
                                   Limit ? "before" : "limit");
    }
    FTransaction Tx(Context.Pool);
    nlohmann::json Rows = ReadAudit(Tx, Call.FamilyId, *Before, static_cast<int>(*Limit));
    if (!Tx.Commit())
    {
        return FApiResponse::StoreUnavailable();
    }
    return FApiResponse::Json({{"audit", Rows}});
}
} // namespace AuditRoutes
