/*
 * Holds the SQL for families, parents, invites and sessions and turns its rows into plain values.
 * Each function runs one statement in the caller's transaction and leaves the commit to the
 * caller. An empty result can mean no match or a failed query, so callers that must tell them
 * apart ask the transaction.
 */
#include "Store/AccountRows.h"

namespace
{
constexpr FSql InsertFamilySql{"family_insert", "INSERT INTO families (name, created_at) VALUES (?1, ?2) RETURNING id"};
constexpr FSql FamilyNameSql{"family_name", "SELECT name FROM families WHERE id = ?1"};
constexpr FSql FamilyIdsSql{"family_ids", "SELECT id FROM families ORDER BY id"};
// A taken email makes the insert do nothing and return no row, so the conflict shows as an empty
// result instead of an SQL error.
constexpr FSql InsertParentSql{
    "parent_insert", "INSERT INTO parents (family_id, email, password_hash, created_at) VALUES (?1, ?2, ?3, ?4) "
                     "ON CONFLICT (email) DO NOTHING RETURNING id"};
// ParentOf reads these columns by position. Keep their order the same here and in FindSessionSql.
constexpr FSql FindParentSql{"parent_by_email",
                             "SELECT p.id, p.family_id, p.email, p.password_hash, f.name FROM parents p "
                             "JOIN families f ON f.id = p.family_id WHERE p.email = ?1"};
constexpr FSql InsertInviteSql{"invite_insert", "INSERT INTO invites (token_hash, expires_at) VALUES (?1, ?2)"};
// Check and mark are one statement, so an invite already marked used matches no row the next time.
// The comparison is strict: an invite with expires_at 1000 is refused when Now is 1000.
constexpr FSql UseInviteSql{
    "invite_use", "UPDATE invites SET used_at = ?2 WHERE token_hash = ?1 AND used_at IS NULL AND expires_at > ?2 "
                  "RETURNING token_hash"};
constexpr FSql InsertSessionSql{"session_insert",
                                "INSERT INTO sessions (token_hash, parent_id, expires_at) VALUES (?1, ?2, ?3)"};
// The expiry is tested on each lookup, so an expired session stops working even while its row
// remains.
constexpr FSql FindSessionSql{"session_find",
                              "SELECT p.id, p.family_id, p.email, p.password_hash, f.name FROM sessions s "
                              "JOIN parents p ON p.id = s.parent_id JOIN families f ON f.id = p.family_id "
                              "WHERE s.token_hash = ?1 AND s.expires_at > ?2"};
constexpr FSql DeleteSessionSql{"session_delete", "DELETE FROM sessions WHERE token_hash = ?1"};

FParentRow ParentOf(const FSqlRow& Row)
{
    // Positions 0 to 4 are the parent's id, family id, email, password hash and the family's name,
    // as both SELECTs list them.
    return FParentRow{Row.Int(0), Row.Int(1), Row.Text(2), Row.Text(3), Row.Text(4)};
}
} // namespace

int64_t InsertFamily(FTransaction& Tx, const std::string& Name, double Now)
{
    const auto Row = Tx.QueryOne(InsertFamilySql, {Name, Now});
    // 0 stands for no row returned; it is not a family's id, so the caller must rely on the
    // transaction's state before keeping it.
    return Row ? Row->Int(0) : 0;
}

std::optional<std::string> FamilyName(FTransaction& Tx, int64_t FamilyId)
{
    const auto Row = Tx.QueryOne(FamilyNameSql, {FamilyId});
    return Row ? std::optional<std::string>(Row->Text(0)) : std::nullopt;
}

std::vector<int64_t> FamilyIds(FTransaction& Tx)
{
    std::vector<int64_t> Ids;
    for (const FSqlRow& Row : Tx.Query(FamilyIdsSql))
    {
        Ids.push_back(Row.Int(0));
    }
    return Ids;
}

std::optional<int64_t> InsertParent(FTransaction& Tx, int64_t FamilyId, const std::string& Email,
                                    const std::string& PasswordHash, double Now)
{
    const auto Row = Tx.QueryOne(InsertParentSql, {FamilyId, Email, PasswordHash, Now});
    return Row ? std::optional<int64_t>(Row->Int(0)) : std::nullopt;
}

std::optional<FParentRow> FindParentByEmail(FTransaction& Tx, const std::string& Email)
{
    // The email is bound as given. Callers pass the same normalized form that was stored by
    // InsertParent, or the parent is not found.
    const auto Row = Tx.QueryOne(FindParentSql, {Email});
    return Row ? std::optional<FParentRow>(ParentOf(*Row)) : std::nullopt;
}

void InsertInvite(FTransaction& Tx, const std::string& TokenHash, double ExpiresAt)
{
    Tx.Query(InsertInviteSql, {TokenHash, ExpiresAt});
}

bool UseInvite(FTransaction& Tx, const std::string& TokenHash, double Now)
{
    // False also covers a failed query, which SignUp sorts out with HasFailed.
    return Tx.QueryOne(UseInviteSql, {TokenHash, Now}).has_value();
}

void InsertSession(FTransaction& Tx, const std::string& TokenHash, int64_t ParentId, double ExpiresAt)
{
    // Nothing is returned, so a caller learns of a failed insert from the transaction, as the
    // sign-in routes do from Commit.
    Tx.Query(InsertSessionSql, {TokenHash, ParentId, ExpiresAt});
}

std::optional<FParentRow> FindSession(FTransaction& Tx, const std::string& TokenHash, double Now)
{
    const auto Row = Tx.QueryOne(FindSessionSql, {TokenHash, Now});
    return Row ? std::optional<FParentRow>(ParentOf(*Row)) : std::nullopt;
}

void DeleteSession(FTransaction& Tx, const std::string& TokenHash)
{
    // A hash with no session deletes nothing and is not an error, so signing out twice does no
    // harm here.
    Tx.Query(DeleteSessionSql, {TokenHash});
}
