/*
 * Keeps one row per child and device holding the latest time of counted play, and lists the recent
 * ones with device names.
 */
#include "Store/PlayingRows.h"

namespace
{
// A repeated mark overwrites the time, so the table doesn't grow with each flush.
constexpr FSql MarkSql{"playing_mark", "INSERT INTO playing (child_id, device_id, at) VALUES (?1, ?2, ?3) "
                                       "ON CONFLICT (child_id, device_id) DO UPDATE SET at = excluded.at"};
// Revocation is checked on reading, so a revoked device drops out at once although its row
// remains.
constexpr FSql SinceSql{"playing_since",
                        "SELECT playing.device_id, devices.name, playing.at FROM playing "
                        "JOIN devices ON devices.id = playing.device_id "
                        "WHERE playing.child_id = ?1 AND playing.at >= ?2 AND devices.revoked_at IS NULL "
                        "ORDER BY playing.at DESC"};
} // namespace

void MarkPlaying(FTransaction& Tx, int64_t ChildId, int64_t DeviceId, double Now)
{
    Tx.Query(MarkSql, {ChildId, DeviceId, Now});
}

std::vector<FPlayingRow> PlayingSince(FTransaction& Tx, int64_t ChildId, double Since)
{
    std::vector<FPlayingRow> Rows;
    for (const FSqlRow& Row : Tx.Query(SinceSql, {ChildId, Since}))
    {
        Rows.push_back({Row.Int(0), Row.Text(1), Row.Double(2)});
    }
    return Rows;
}
