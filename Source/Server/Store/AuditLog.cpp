/*
 * Keeps audit entries as table rows and hands them back as JSON, both through the caller's
 * transaction. Old and new values are dumped to JSON text on writing and parsed again on reading.
 * Reading pages by row id: the smallest id of one page, passed as Before, starts the next.
 */
#include "Store/AuditLog.h"

namespace
{
constexpr FSql InsertSql{"audit_insert",
                         "INSERT INTO audit (family_id, parent_id, at, action, target, old_value, new_value) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"};
constexpr FSql ReadSql{"audit_read",
                       "SELECT a.id, a.at, a.action, a.target, a.old_value, a.new_value, p.email FROM audit a "
                       "LEFT JOIN parents p ON p.id = a.parent_id WHERE a.family_id = ?1 AND a.id < ?2 "
                       "ORDER BY a.id DESC LIMIT ?3"};

// Parsing with exceptions off yields null for unreadable text, so one spoilt value doesn't cost
// the whole page.
nlohmann::json ParseStored(const std::string& Text)
{
    nlohmann::json Value = nlohmann::json::parse(Text, nullptr, false);
    return Value.is_discarded() ? nlohmann::json(nullptr) : Value;
}
} // namespace

void WriteAudit(FTransaction& Tx, const FAuditEntry& Entry)
{
    // ParentId 0 is bound as NULL: the LEFT JOIN in ReadSql then finds no email, and ReadAudit
    // shows "command line".
    const FSqlParam Parent = Entry.ParentId ? FSqlParam(Entry.ParentId) : FSqlParam(nullptr);
    Tx.Query(InsertSql,
             {Entry.FamilyId, Parent, Entry.At, Entry.Action, Entry.Target, Entry.Old.dump(), Entry.New.dump()});
}

nlohmann::json ReadAudit(FTransaction& Tx, int64_t FamilyId, int64_t Before, int Limit)
{
    nlohmann::json Rows = nlohmann::json::array();
    for (const FSqlRow& Row : Tx.Query(ReadSql, {FamilyId, Before, int64_t(Limit)}))
    {
        Rows.push_back({{"id", Row.Int(0)},
                        {"at", Row.Double(1)},
                        {"action", Row.Text(2)},
                        {"target", Row.Text(3)},
                        {"old", ParseStored(Row.Text(4))},
                        {"new", ParseStored(Row.Text(5))},
                        {"parent", Row.IsNull(6) ? nlohmann::json("command line") : nlohmann::json(Row.Text(6))}});
    }
    return Rows;
}
