/*
 * Writes and reads the requests table inside the caller's FTransaction and shapes the rows as
 * JSON. The four SELECTs share one column list, and RequestOf reads it by position. A request
 * starts as pending, and one conditional UPDATE answers it once. When the transaction has failed,
 * queries give no rows, so 0, nullopt, an empty list or false can also mean a store failure;
 * HasFailed() or Commit() tells the two apart.
 */
#include "Store/RequestRows.h"

#include "Store/ChildRows.h"
#include "Store/DeviceRows.h"

namespace
{
// The order here is the order of the indexes in RequestOf: id is 0, status 6, answered_at 10. A
// column put in the middle shifts the ones after it, so both places change together.
#define PTL_REQUEST_COLUMNS                                                                                            \
    "id, child_id, device_id, day, minutes, note, status, granted_minutes, answer_note, created_at, answered_at"
// granted_minutes, answered_at and answered_by are left out and so stay NULL until an answer;
// answer_note is NOT NULL and needs its empty text.
constexpr FSql InsertSql{
    "request_insert", "INSERT INTO requests (family_id, child_id, device_id, day, minutes, note, status, answer_note, "
                      "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'pending', '', ?7) RETURNING id"};
constexpr FSql FindSql{"request_find", "SELECT " PTL_REQUEST_COLUMNS " FROM requests WHERE family_id = ?1 AND id = ?2"};
constexpr FSql FamilySql{"requests_of_family",
                         "SELECT " PTL_REQUEST_COLUMNS " FROM requests WHERE family_id = ?1 ORDER BY id DESC LIMIT ?2"};
// A statement of its own, with its own name, since a connection keeps prepared statements by name.
constexpr FSql FamilyPendingSql{"requests_pending_of_family",
                                "SELECT " PTL_REQUEST_COLUMNS
                                " FROM requests WHERE family_id = ?1 AND status = 'pending' "
                                "ORDER BY id DESC LIMIT ?2"};
// answered_at is NULL while a request is pending, and NULL > ?3 is not true, hence the separate
// status test. The bound is exclusive: with Since 100, an answer at 100 is left out and one at 101
// is returned.
constexpr FSql DeviceSql{"requests_of_device",
                         "SELECT " PTL_REQUEST_COLUMNS " FROM requests WHERE device_id = ?1 AND child_id = ?2 "
                         "AND (status = 'pending' OR answered_at > ?3) ORDER BY id"};
#undef PTL_REQUEST_COLUMNS
// The status test in the WHERE makes check and write one step: of two parents answering at once,
// the second matches no row and gets no id back. The row is picked by id alone; the family is
// matched in FindSql, not here.
constexpr FSql AnswerSql{"request_answer",
                         "UPDATE requests SET status = ?2, granted_minutes = ?3, answer_note = ?4, answered_by = ?5, "
                         "answered_at = ?6 WHERE id = ?1 AND status = 'pending' RETURNING id"};

FRequestRow RequestOf(const FSqlRow& Row)
{
    FRequestRow Request;
    Request.Id = Row.Int(0);
    Request.ChildId = Row.Int(1);
    Request.DeviceId = Row.Int(2);
    Request.Day = Row.Text(3);
    Request.Minutes = static_cast<int>(Row.Int(4));
    Request.Note = Row.Text(5);
    Request.Status = Row.Text(6);
    // Int() reads NULL as 0, so the NULL test keeps "no minutes granted yet" apart from a grant of
    // 0.
    if (!Row.IsNull(7))
    {
        Request.GrantedMinutes = static_cast<int>(Row.Int(7));
    }
    Request.AnswerNote = Row.Text(8);
    Request.CreatedAt = Row.Double(9);
    if (!Row.IsNull(10))
    {
        Request.AnsweredAt = Row.Double(10);
    }
    return Request;
}

std::vector<FRequestRow> RequestsOf(const std::vector<FSqlRow>& Rows)
{
    std::vector<FRequestRow> Requests;
    for (const FSqlRow& Row : Rows)
    {
        Requests.push_back(RequestOf(Row));
    }
    return Requests;
}
} // namespace

int64_t InsertRequest(FTransaction& Tx, int64_t FamilyId, int64_t ChildId, int64_t DeviceId, const std::string& Day,
                      int Minutes, const std::string& Note, double Now)
{
    const auto Row = Tx.QueryOne(InsertSql, {FamilyId, ChildId, DeviceId, Day, int64_t(Minutes), Note, Now});
    // 0 stands for "not stored".
    return Row ? Row->Int(0) : 0;
}

std::optional<FRequestRow> FindRequest(FTransaction& Tx, int64_t FamilyId, int64_t RequestId)
{
    const auto Row = Tx.QueryOne(FindSql, {FamilyId, RequestId});
    return Row ? std::optional<FRequestRow>(RequestOf(*Row)) : std::nullopt;
}

std::vector<FRequestRow> FamilyRequests(FTransaction& Tx, int64_t FamilyId, bool bPendingOnly, int Limit)
{
    // The filter is in the SQL so that Limit counts only matching rows. With 9 pending, 8
    // answered, 7 pending and Limit 2, the pending form gives 9 and 7; filtering afterwards would
    // leave only 9.
    return RequestsOf(Tx.Query(bPendingOnly ? FamilyPendingSql : FamilySql, {FamilyId, int64_t(Limit)}));
}

std::vector<FRequestRow> DeviceRequests(FTransaction& Tx, int64_t DeviceId, int64_t ChildId, double Since)
{
    return RequestsOf(Tx.Query(DeviceSql, {DeviceId, ChildId, Since}));
}

bool AnswerRequest(FTransaction& Tx, int64_t RequestId, const std::string& Status, std::optional<int> GrantedMinutes,
                   const std::string& Note, int64_t ParentId, double Now)
{
    // The values follow ?1 to ?6, so index 2 is ?3, granted_minutes, which stays NULL unless
    // minutes were given.
    std::vector<FSqlParam> Params = {RequestId, Status, nullptr, Note, ParentId, Now};
    if (GrantedMinutes)
    {
        Params[2] = int64_t(*GrantedMinutes);
    }
    return Tx.QueryOne(AnswerSql, Params).has_value();
}

nlohmann::json RequestJson(const FRequestRow& Request)
{
    // granted_minutes is written as null rather than left out, so the key is there in either case.
    return {
        {"id", Request.Id},
        {"minutes", Request.Minutes},
        {"note", Request.Note},
        {"status", Request.Status},
        {"granted_minutes", Request.GrantedMinutes ? nlohmann::json(*Request.GrantedMinutes) : nlohmann::json(nullptr)},
        {"answer_note", Request.AnswerNote}};
}

nlohmann::json RequestJsonForParents(const FRequestRow& Request)
{
    nlohmann::json Json = RequestJson(Request);
    Json["child"] = ChildKey(Request.ChildId);
    Json["device"] = DeviceKey(Request.DeviceId);
    Json["day"] = Request.Day;
    Json["created_at"] = Request.CreatedAt;
    Json["answered_at"] = Request.AnsweredAt ? nlohmann::json(*Request.AnsweredAt) : nlohmann::json(nullptr);
    return Json;
}
