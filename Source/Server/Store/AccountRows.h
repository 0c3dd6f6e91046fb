// The family store's accounts: families, parents (email and argon2id hash), one-time sign-up invites
// and parents' sessions. Tokens arrive here as hashes only.
#pragma once

#include "Store/Transaction.h"

#include <optional>
#include <string>

struct FParentRow
{
    int64_t Id = 0;
    int64_t FamilyId = 0;
    std::string Email;
    std::string PasswordHash;
    std::string FamilyName;
};

int64_t InsertFamily(FTransaction& Tx, const std::string& Name, double Now);
std::optional<std::string> FamilyName(FTransaction& Tx, int64_t FamilyId);
// The families' ids, oldest first (add-parent picks the only one).
std::vector<int64_t> FamilyIds(FTransaction& Tx);
// Unset when the email is taken.
std::optional<int64_t> InsertParent(FTransaction& Tx, int64_t FamilyId, const std::string& Email,
                                    const std::string& PasswordHash, double Now);
std::optional<FParentRow> FindParentByEmail(FTransaction& Tx, const std::string& Email);

void InsertInvite(FTransaction& Tx, const std::string& TokenHash, double ExpiresAt);
// Marks an unused, unexpired invite used; false when there is none such.
bool UseInvite(FTransaction& Tx, const std::string& TokenHash, double Now);

void InsertSession(FTransaction& Tx, const std::string& TokenHash, int64_t ParentId, double ExpiresAt);
// The parent of a session that has not expired.
std::optional<FParentRow> FindSession(FTransaction& Tx, const std::string& TokenHash, double Now);
void DeleteSession(FTransaction& Tx, const std::string& TokenHash);
