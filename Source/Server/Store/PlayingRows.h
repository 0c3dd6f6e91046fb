// Which devices counted a child's play lately, and when: the parents' page's "playing now, on which
// device". A flush that counts a child's seconds marks the device in the same transaction.
//
//   MarkPlaying(Tx, Child.Id, Call.DeviceId, Call.Now);
//   for (const FPlayingRow& Row : PlayingSince(Tx, Child.Id, Now - PlayingNowSeconds)) ...
#pragma once

#include "Store/Transaction.h"

#include <string>
#include <vector>

struct FPlayingRow
{
    int64_t DeviceId = 0;
    std::string DeviceName;
    double At = 0.0;
};

// Counted play within this many seconds of the server's clock is play now: a playing device flushes
// every 10 s by default, so a minute outlasts a few missed flushes.
inline constexpr double PlayingNowSeconds = 60.0;

void MarkPlaying(FTransaction& Tx, int64_t ChildId, int64_t DeviceId, double Now);
// The devices that are not revoked and counted the child's play at or after Since, latest first.
std::vector<FPlayingRow> PlayingSince(FTransaction& Tx, int64_t ChildId, double Since);
