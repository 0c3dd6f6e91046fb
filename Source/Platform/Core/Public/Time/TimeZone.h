// FTimeZone: how far local clock time is ahead of UTC at a given moment. Either the machine's local
// zone (its rules, summer time included, through localtime_r) or a fixed offset, which tests and an
// INI's UtcOffsetMinutes use so that results do not depend on the machine.
//
//   const FTimeZone Zone = FTimeZone::FixedOffset(60);        // UTC+01:00
//   const double LocalSeconds = Utc + Zone.GetUtcOffsetSeconds(Utc);
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

class FTimeZone
{
public:
    // The machine's zone (TZ, else /etc/localtime).
    static FTimeZone Local() { return FTimeZone(true, 0); }
    // Clamped to -18 h .. +18 h.
    static FTimeZone FixedOffset(int32 OffsetMinutes);
    // A zone of the system's tz database by its IANA name ("Europe/Berlin"); false, Out untouched,
    // when the name is not one.
    static bool FromName(const FString& Name, FTimeZone& Out);

    // Local clock time minus UTC at the moment UtcSeconds, in seconds. The local zone asks the C
    // library, which may take its own lock: call it when the day may have changed, not every frame.
    int32 GetUtcOffsetSeconds(double UtcSeconds) const;
    bool IsLocal() const { return bLocal; }

private:
    FTimeZone(bool bInLocal, int32 InOffsetSeconds) : bLocal(bInLocal), OffsetSeconds(InOffsetSeconds) {}

    bool bLocal;
    int32 OffsetSeconds;
};
