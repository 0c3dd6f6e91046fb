// The family store's devices: paired by a one-time code a parent made, known by the hash of their
// token, revoked by a parent; and the exactly-once guard of their flushes, the highest sequence
// applied per device and session.
#pragma once

#include "Store/Transaction.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

struct FDeviceRow
{
    int64_t Id = 0;
    int64_t FamilyId = 0;
    std::string Name;
    double PairedAt = 0.0;
    std::optional<double> LastSeen;
    std::optional<double> RevokedAt;
};

void InsertPairingCode(FTransaction& Tx, const std::string& CodeHash, int64_t FamilyId, double ExpiresAt);
// Marks an unused, unexpired code used and answers its family.
std::optional<int64_t> UsePairingCode(FTransaction& Tx, const std::string& CodeHash, double Now);

int64_t InsertDevice(FTransaction& Tx, int64_t FamilyId, const std::string& Name, const std::string& TokenHash,
                     double Now);
// A device that is not revoked.
std::optional<FDeviceRow> FindDeviceByToken(FTransaction& Tx, const std::string& TokenHash);
std::optional<FDeviceRow> FindDevice(FTransaction& Tx, int64_t FamilyId, int64_t DeviceId);
std::vector<FDeviceRow> FamilyDevices(FTransaction& Tx, int64_t FamilyId);
void RenameDevice(FTransaction& Tx, int64_t DeviceId, const std::string& Name);
void RevokeDevice(FTransaction& Tx, int64_t DeviceId, double Now);
void TouchDevice(FTransaction& Tx, int64_t DeviceId, double Now);

// Records Sequence as the session's highest when it is above the one applied before; false for a
// retry, whose increments were counted already.
bool AdvanceFlushSequence(FTransaction& Tx, int64_t DeviceId, const std::string& Session, int64_t Sequence);

nlohmann::json DeviceJson(const FDeviceRow& Device);
std::string DeviceKey(int64_t Id);
