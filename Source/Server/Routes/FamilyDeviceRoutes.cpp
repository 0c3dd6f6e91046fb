/*
 * Serves the parents' side of the devices: it issues the pairing code that DeviceRoutes::Pair
 * later redeems, lists the family's devices, and renames or revokes one of them. A change and its
 * audit row share one transaction, so neither is kept without the other. Rename and Revoke look
 * the device up before they judge the body, so an unknown device is answered as not found even
 * when the fields are wrong too.
 */
#include "Crypto/Secrets.h"
#include "Routes/Handlers.h"
#include "Routes/RouteSupport.h"
#include "Store/AuditLog.h"

namespace
{
// 600 seconds: a code made at 1000 expires at 1600.
constexpr double PairingCodeSeconds = 10 * 60;
}

namespace FamilyDeviceRoutes
{
FApiResponse MakePairingCode(FServerContext& Context, FCall& Call)
{
    FJsonFields Fields(Call.Body);
    if (!Fields.Finish())
    {
        return Refused(Fields);
    }
    const std::string Code = RandomPairingCode();
    const double ExpiresAt = Call.Now + PairingCodeSeconds;
    FTransaction Tx(Context.Pool);
    // The store gets only the hash, so the code can be read from the answer below and nowhere
    // afterwards.
    InsertPairingCode(Tx, HashToken(Code), Call.FamilyId, ExpiresAt);
    // The code itself stays out of the audit log: it lets a device in until it is used.
    WriteAudit(
        Tx, {Call.FamilyId, Call.ParentId, Call.Now, "pairing.code", "family", nullptr, {{"expires_at", ExpiresAt}}});
    if (!Tx.Commit())
    {
        return FApiResponse::StoreUnavailable();
    }
    return FApiResponse::Json({{"code", Code}, {"expires_at", ExpiresAt}}, 201);
}

FApiResponse List(FServerContext& Context, FCall& Call)
{
    FTransaction Tx(Context.Pool);
    nlohmann::json Devices = nlohmann::json::array();
    for (const FDeviceRow& Device : FamilyDevices(Tx, Call.FamilyId))
    {
        Devices.push_back(DeviceJson(Device));
    }
    if (!Tx.Commit())
    {
        return FApiResponse::StoreUnavailable();
    }
    return FApiResponse::Json({{"devices", Devices}});
}

FApiResponse Rename(FServerContext& Context, FCall& Call)
{
    FJsonFields Fields(Call.Body);
    const auto Name = Fields.Text("name", 1, 80);
    FTransaction Tx(Context.Pool);
    std::optional<FDeviceRow> Device = CallersDevice(Tx, Call);
    if (!Device)
    {
        return Tx.HasFailed() ? FApiResponse::StoreUnavailable() : NotFound("device");
    }
    // Has to pass before *Name is used, which is empty when the field was wrong.
    if (!Fields.Finish())
    {
        return Refused(Fields);
    }
    RenameDevice(Tx, Device->Id, *Name);
    WriteAudit(Tx, {Call.FamilyId,
                    Call.ParentId,
                    Call.Now,
                    "device.rename",
                    DeviceKey(Device->Id),
                    {{"name", Device->Name}},
                    {{"name", *Name}}});
    // Changed only after the audit row has taken the old name from it; the answer is built from
    // this copy, not from a second read.
    Device->Name = *Name;
    if (!Tx.Commit())
    {
        return FApiResponse::StoreUnavailable();
    }
    return FApiResponse::Json(DeviceJson(*Device));
}

FApiResponse Revoke(FServerContext& Context, FCall& Call)
{
    FJsonFields Fields(Call.Body);
    FTransaction Tx(Context.Pool);
    std::optional<FDeviceRow> Device = CallersDevice(Tx, Call);
    if (!Device)
    {
        return Tx.HasFailed() ? FApiResponse::StoreUnavailable() : NotFound("device");
    }
    if (!Fields.Finish())
    {
        return Refused(Fields);
    }
    // Revoking again keeps the first time and writes no second audit row, but still answers with
    // the device, so a repeated call does no harm.
    if (!Device->RevokedAt)
    {
        RevokeDevice(Tx, Device->Id, Call.Now);
        WriteAudit(Tx, {Call.FamilyId,
                        Call.ParentId,
                        Call.Now,
                        "device.revoke",
                        DeviceKey(Device->Id),
                        {{"revoked", false}},
                        {{"revoked", true}}});
        Device->RevokedAt = Call.Now;
    }
    if (!Tx.Commit())
    {
        return FApiResponse::StoreUnavailable();
    }
    return FApiResponse::Json(DeviceJson(*Device));
}
} // namespace FamilyDeviceRoutes
