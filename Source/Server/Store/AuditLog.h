// The audit log: every change a parent makes (or the command line, without a parent) writes one row
// in the same transaction as the change: who, when, what, the old and the new value as JSON.
//
//   WriteAudit(Tx, {Caller.FamilyId, Caller.ParentId, Now, "child.edit", ChildKey(Id), Old, New});
#pragma once

#include "Store/Transaction.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

struct FAuditEntry
{
    int64_t FamilyId = 0;
    // 0: the command line.
    int64_t ParentId = 0;
    double At = 0.0;
    std::string Action;
    std::string Target;
    nlohmann::json Old;
    nlohmann::json New;
};

void WriteAudit(FTransaction& Tx, const FAuditEntry& Entry);
// The family's latest rows, newest first, with the parent's email; Before (an id) pages back.
nlohmann::json ReadAudit(FTransaction& Tx, int64_t FamilyId, int64_t Before, int Limit);
