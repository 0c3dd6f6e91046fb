#include "Time/TimeZone.h"

#include <cmath>
#include <time.h>

namespace
{
constexpr int32 MaxOffsetMinutes = 18 * 60;
} // namespace

FTimeZone FTimeZone::FixedOffset(int32 OffsetMinutes)
{
    const int32 Clamped = OffsetMinutes < -MaxOffsetMinutes
                              ? -MaxOffsetMinutes
                              : (OffsetMinutes > MaxOffsetMinutes ? MaxOffsetMinutes : OffsetMinutes);
    return FTimeZone(false, Clamped * 60);
}

bool FTimeZone::FromName(const FString& /*Name*/, FTimeZone& /*Out*/)
{
    return false;
}

int32 FTimeZone::GetUtcOffsetSeconds(double UtcSeconds) const
{
    if (!bLocal)
    {
        return OffsetSeconds;
    }
    // NaN and times beyond time_t fall back to UTC rather than to undefined conversions.
    if (!(std::fabs(UtcSeconds) < 1e15))
    {
        return 0;
    }
    const time_t Moment = static_cast<time_t>(std::floor(UtcSeconds));
    tm Local{};
    if (!localtime_r(&Moment, &Local))
    {
        return 0;
    }
    return static_cast<int32>(Local.tm_gmtoff);
}
