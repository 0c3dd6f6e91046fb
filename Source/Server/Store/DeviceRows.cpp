/*
 * Carries a device from pairing to revocation. A pairing code is stored by its hash, used up once
 * for its family id, and that id goes into the new device's row with the hash of its token; later
 * calls find the device by that hash. A separate table remembers the highest flush sequence per
 * device and session. Times are supplied by the caller, so expiry and revocation follow the clock
 * it passes in.
 */
#include "Store/DeviceRows.h"

namespace
{
// DeviceOf reads these by position, so the order here and there must change together.
#define PTL_DEVICE_COLUMNS "id, family_id, name, paired_at, last_seen, revoked_at"
constexpr FSql InsertCodeSql{"pairing_insert",
                             "INSERT INTO pairing_codes (code_hash, family_id, expires_at) VALUES (?1, ?2, ?3)"};
// Checking and marking are one statement, so a code can't be used twice: after the first use,
// used_at is set and no row matches. The comparison is strict, so a code expiring exactly at Now
// is already refused.
constexpr FSql UseCodeSql{"pairing_use",
                          "UPDATE pairing_codes SET used_at = ?2 WHERE code_hash = ?1 AND used_at IS NULL "
                          "AND expires_at > ?2 RETURNING family_id"};
constexpr FSql InsertDeviceSql{"device_insert", "INSERT INTO devices (family_id, name, token_hash, paired_at) "
                                                "VALUES (?1, ?2, ?3, ?4) RETURNING id"};
// Revocation is checked here only: FindDevice and FamilyDevices return revoked devices too, with
// their revoked_at set.
constexpr FSql FindByTokenSql{"device_by_token", "SELECT " PTL_DEVICE_COLUMNS
                                                 " FROM devices WHERE token_hash = ?1 AND revoked_at IS NULL"};
constexpr FSql FindDeviceSql{"device_find",
                             "SELECT " PTL_DEVICE_COLUMNS " FROM devices WHERE id = ?2 AND family_id = ?1"};
constexpr FSql FamilyDevicesSql{"devices_of_family",
                                "SELECT " PTL_DEVICE_COLUMNS " FROM devices WHERE family_id = ?1 ORDER BY id"};
#undef PTL_DEVICE_COLUMNS
// This and the next two statements match by device id alone, so the caller must have established
// that the device belongs to the family.
constexpr FSql RenameSql{"device_rename", "UPDATE devices SET name = ?2 WHERE id = ?1"};
// Revoking again changes nothing, which keeps the time of the first revocation.
constexpr FSql RevokeSql{"device_revoke", "UPDATE devices SET revoked_at = ?2 WHERE id = ?1 AND revoked_at IS NULL"};
constexpr FSql TouchSql{"device_touch", "UPDATE devices SET last_seen = ?2 WHERE id = ?1"};
// A row comes back only when the sequence moved up. With 5 stored, 6 is written and returned,
// while 5 or 4 fail the WHERE and return nothing. A session's first flush is inserted whatever its
// number.
constexpr FSql AdvanceSql{"flush_advance",
                          "INSERT INTO flush_sessions (device_id, session, sequence) VALUES (?1, ?2, ?3) "
                          "ON CONFLICT (device_id, session) DO UPDATE SET sequence = excluded.sequence "
                          "WHERE flush_sessions.sequence < excluded.sequence RETURNING sequence"};

std::optional<double> OptionalDouble(const FSqlRow& Row, size_t Column)
{
    return Row.IsNull(Column) ? std::nullopt : std::optional<double>(Row.Double(Column));
}

FDeviceRow DeviceOf(const FSqlRow& Row)
{
    return FDeviceRow{
        Row.Int(0), Row.Int(1), Row.Text(2), Row.Double(3), OptionalDouble(Row, 4), OptionalDouble(Row, 5)};
}
} // namespace

void InsertPairingCode(FTransaction& Tx, const std::string& CodeHash, int64_t FamilyId, double ExpiresAt)
{
    Tx.Query(InsertCodeSql, {CodeHash, FamilyId, ExpiresAt});
}

std::optional<int64_t> UsePairingCode(FTransaction& Tx, const std::string& CodeHash, double Now)
{
    const auto Row = Tx.QueryOne(UseCodeSql, {CodeHash, Now});
    return Row ? std::optional<int64_t>(Row->Int(0)) : std::nullopt;
}

int64_t InsertDevice(FTransaction& Tx, int64_t FamilyId, const std::string& Name, const std::string& TokenHash,
                     double Now)
{
    const auto Row = Tx.QueryOne(InsertDeviceSql, {FamilyId, Name, TokenHash, Now});
    // 0 stands for a missing row, so callers can tell it from an assigned id.
    return Row ? Row->Int(0) : 0;
}

std::optional<FDeviceRow> FindDeviceByToken(FTransaction& Tx, const std::string& TokenHash)
{
    const auto Row = Tx.QueryOne(FindByTokenSql, {TokenHash});
    return Row ? std::optional<FDeviceRow>(DeviceOf(*Row)) : std::nullopt;
}

std::optional<FDeviceRow> FindDevice(FTransaction& Tx, int64_t FamilyId, int64_t DeviceId)
{
    const auto Row = Tx.QueryOne(FindDeviceSql, {FamilyId, DeviceId});
    return Row ? std::optional<FDeviceRow>(DeviceOf(*Row)) : std::nullopt;
}

std::vector<FDeviceRow> FamilyDevices(FTransaction& Tx, int64_t FamilyId)
{
    std::vector<FDeviceRow> Devices;
    for (const FSqlRow& Row : Tx.Query(FamilyDevicesSql, {FamilyId}))
    {
        Devices.push_back(DeviceOf(Row));
    }
    return Devices;
}

void RenameDevice(FTransaction& Tx, int64_t DeviceId, const std::string& Name)
{
    Tx.Query(RenameSql, {DeviceId, Name});
}

void RevokeDevice(FTransaction& Tx, int64_t DeviceId, double Now)
{
    Tx.Query(RevokeSql, {DeviceId, Now});
}

void TouchDevice(FTransaction& Tx, int64_t DeviceId, double Now)
{
    Tx.Query(TouchSql, {DeviceId, Now});
}

bool AdvanceFlushSequence(FTransaction& Tx, int64_t DeviceId, const std::string& Session, int64_t Sequence)
{
    // Run this in the same transaction as the counting it guards. Committed apart, a failure in
    // between would either lose the seconds or count them twice.
    return Tx.QueryOne(AdvanceSql, {DeviceId, Session, Sequence}).has_value();
}

nlohmann::json DeviceJson(const FDeviceRow& Device)
{
    // Never seen and not revoked go out as null, with their keys still present.
    auto Optional = [](const std::optional<double>& Value) {
        return Value ? nlohmann::json(*Value) : nlohmann::json(nullptr);
    };
    return {{"id", DeviceKey(Device.Id)},
            {"name", Device.Name},
            {"paired_at", Device.PairedAt},
            {"last_seen", Optional(Device.LastSeen)},
            {"revoked_at", Optional(Device.RevokedAt)}};
}

std::string DeviceKey(int64_t Id)
{
    return "d_" + std::to_string(Id);
}
