#include "Time/TimeZone.h"

// The library's templates use the name of our check macro for their own.
#pragma push_macro("check")
#undef check
#include <date/tz.h>
#pragma pop_macro("check")

#include <chrono>
#include <cmath>
#include <string>
#include <time.h>

namespace
{
constexpr int32 MaxOffsetMinutes = 18 * 60;
// Far beyond any calendar, and still well inside time_t and the tz library's seconds.
constexpr double MaxUtcSeconds = 1e15;

const date::time_zone* AsNamedZone(const void* NamedZone)
{
    return static_cast<const date::time_zone*>(NamedZone);
}

int32 NamedOffsetSeconds(const date::time_zone& Zone, int64 UtcSeconds)
{
    const date::sys_seconds Moment{std::chrono::seconds{UtcSeconds}};
    return static_cast<int32>(Zone.get_info(Moment).offset.count());
}
} // namespace

FTimeZone FTimeZone::FixedOffset(int32 OffsetMinutes)
{
    const int32 Clamped = OffsetMinutes < -MaxOffsetMinutes
                              ? -MaxOffsetMinutes
                              : (OffsetMinutes > MaxOffsetMinutes ? MaxOffsetMinutes : OffsetMinutes);
    return FTimeZone(EKind::Fixed, Clamped * 60, nullptr);
}

bool FTimeZone::FromName(const FString& Name, FTimeZone& Out)
{
    if (Name.IsEmpty())
    {
        return false;
    }
    // The library reports an unknown name and an unreadable database by throwing; nothing past this
    // function does. The caller says in its own words what the name was for.
    try
    {
        const date::time_zone* Zone = date::locate_zone(Name.ToUtf8().Get());
        // Loads the zone's file now, so that later offsets never touch the disk or throw.
        NamedOffsetSeconds(*Zone, 0);
        Out = FTimeZone(EKind::Named, 0, Zone);
        return true;
    } catch (...)
    {
        return false;
    }
}

int32 FTimeZone::GetUtcOffsetSeconds(double UtcSeconds) const
{
    if (Kind == EKind::Fixed)
    {
        return OffsetSeconds;
    }
    // NaN and times beyond any calendar fall back to UTC rather than to undefined conversions.
    if (!(std::fabs(UtcSeconds) < MaxUtcSeconds))
    {
        return 0;
    }
    const int64 WholeSeconds = static_cast<int64>(std::floor(UtcSeconds));
    if (Kind == EKind::Named)
    {
        try
        {
            return NamedOffsetSeconds(*AsNamedZone(NamedZone), WholeSeconds);
        } catch (...)
        {
            // FromName loaded the zone already, so this is not expected; UTC is the neutral answer.
            return 0;
        }
    }
    const time_t Moment = static_cast<time_t>(WholeSeconds);
    tm Local{};
    if (!localtime_r(&Moment, &Local))
    {
        return 0;
    }
    return static_cast<int32>(Local.tm_gmtoff);
}

FString FTimeZone::GetName() const
{
    if (Kind != EKind::Named)
    {
        return FString();
    }
    const std::string& ZoneName = AsNamedZone(NamedZone)->name();
    return FString::FromUtf8(ZoneName.c_str(), static_cast<int32>(ZoneName.size()));
}
