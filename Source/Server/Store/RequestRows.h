// The family store's requests for more time: a device asks for a child, a parent grants minutes or
// declines, with notes both ways.
#pragma once

#include "Store/Transaction.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

struct FRequestRow
{
    int64_t Id = 0;
    int64_t ChildId = 0;
    int64_t DeviceId = 0;
    std::string Day;
    int Minutes = 0;
    std::string Note;
    std::string Status;
    std::optional<int> GrantedMinutes;
    std::string AnswerNote;
    double CreatedAt = 0.0;
    std::optional<double> AnsweredAt;
};

int64_t InsertRequest(FTransaction& Tx, int64_t FamilyId, int64_t ChildId, int64_t DeviceId, const std::string& Day,
                      int Minutes, const std::string& Note, double Now);
std::optional<FRequestRow> FindRequest(FTransaction& Tx, int64_t FamilyId, int64_t RequestId);
// The family's requests, newest first; only pending ones when bPendingOnly.
std::vector<FRequestRow> FamilyRequests(FTransaction& Tx, int64_t FamilyId, bool bPendingOnly, int Limit);
// A device's requests of a child that are pending or were answered after Since.
std::vector<FRequestRow> DeviceRequests(FTransaction& Tx, int64_t DeviceId, int64_t ChildId, double Since);
// Answers a pending request; false when it was answered already.
bool AnswerRequest(FTransaction& Tx, int64_t RequestId, const std::string& Status, std::optional<int> GrantedMinutes,
                   const std::string& Note, int64_t ParentId, double Now);

// As a device sees it; the parents' form adds the child, the device and the times.
nlohmann::json RequestJson(const FRequestRow& Request);
nlohmann::json RequestJsonForParents(const FRequestRow& Request);
