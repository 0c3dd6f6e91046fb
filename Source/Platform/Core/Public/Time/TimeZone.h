// FTimeZone: how far local clock time is ahead of UTC at a given moment. The machine's local zone (its
// rules, summer time included, through localtime_r), a zone of the system's tz database by name, or a
// fixed offset, which tests and an INI's UtcOffsetMinutes use so that results do not depend on the machine.
//
//   FTimeZone Zone = FTimeZone::FixedOffset(60);               // UTC+01:00
//   if (!FTimeZone::FromName(TEXT("Europe/Berlin"), Zone)) ... // keeps the fixed offset
//   const double LocalSeconds = Utc + Zone.GetUtcOffsetSeconds(Utc);
//
// A small value: copy it freely. A named zone refers to the tz database the process loads once and keeps
// until it exits, so a copy stays valid everywhere except in destructors of statics that run at exit.
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

class FTimeZone
{
public:
    // The machine's zone (TZ, else /etc/localtime).
    static FTimeZone Local() { return FTimeZone(EKind::Local, 0, nullptr); }
    // Clamped to -18 h .. +18 h.
    static FTimeZone FixedOffset(int32 OffsetMinutes);
    // A zone of the system's tz database (/usr/share/zoneinfo) by its IANA name ("Europe/Berlin"), looked
    // up in the database's own list of names, never opened as a path. False, Out untouched, when the
    // name is empty or not one, or the database cannot be read; nothing is logged, since only the
    // caller knows what the name was for. The first call reads the list of names from disk: call it at
    // start-up or when settings change.
    static bool FromName(const FString& Name, FTimeZone& Out);

    // Local clock time minus UTC at the moment UtcSeconds, in seconds; the offset at a change is the new
    // one. The local zone asks the C library, which may take its own lock: call it when the day may have
    // changed, not every frame. A named zone follows the changes its database file lists (Debian's run to
    // 2037) and keeps the last offset after them; it takes no lock and allocates nothing once loaded.
    int32 GetUtcOffsetSeconds(double UtcSeconds) const;
    bool IsLocal() const { return Kind == EKind::Local; }
    bool IsNamed() const { return Kind == EKind::Named; }
    // The IANA name of a named zone; empty for the local zone and a fixed offset.
    FString GetName() const;

private:
    enum class EKind : uint8
    {
        Local,
        Fixed,
        Named,
    };

    FTimeZone(EKind InKind, int32 InOffsetSeconds, const void* InNamedZone)
        : Kind(InKind), OffsetSeconds(InOffsetSeconds), NamedZone(InNamedZone)
    {}

    EKind Kind;
    int32 OffsetSeconds;
    // The tz library's zone object, opaque so that no public header includes the library.
    const void* NamedZone;
};
