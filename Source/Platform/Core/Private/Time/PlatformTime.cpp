/*
 * Holds a replaceable source of seconds in one atomic pointer, and turns a duration into short
 * text. The formatter tries units from milliseconds up to days and takes the first whose rounded
 * value is below its limit. A value that rounds up to a limit therefore moves on to the next unit.
 */
#include "Time/PlatformTime.h"

#include <cmath>

std::atomic<FPlatformTime::FSecondsSource> FPlatformTime::SecondsSource{nullptr};

FPlatformTime::FSecondsSource FPlatformTime::SetSecondsSource(FSecondsSource Source)
{
    // Returns the previous source so that a caller can restore it. Relaxed order makes the swap
    // atomic but publishes no other data the source may read.
    return SecondsSource.exchange(Source, std::memory_order_relaxed);
}

FString FGenericPlatformTime::PrettyTime(double Seconds)
{
    if (std::isnan(Seconds))
    {
        return FString(TEXT("NaN s"));
    }
    if (std::isinf(Seconds))
    {
        return FString(Seconds < 0.0 ? TEXT("-inf s") : TEXT("inf s"));
    }

    // Every bucket works on rounded doubles and only converts to an integer once the value is known
    // to be small, so no value, however large, reaches an out-of-range conversion.
    const TCHAR* Sign = Seconds < 0.0 ? TEXT("-") : TEXT("");
    const double Magnitude = std::fabs(Seconds);

    const double Milliseconds = std::round(Magnitude * 1000.0);
    // Returns before the sign is used: -0.0004 gives "0 ms", not "-0 ms".
    if (Milliseconds == 0.0)
    {
        return FString(TEXT("0 ms"));
    }
    if (Milliseconds < 1000.0)
    {
        return FString::Printf(TEXT("%s%d ms"), Sign, static_cast<int32>(Milliseconds));
    }

    const double Centiseconds = std::round(Magnitude * 100.0);
    // 59.996 rounds to 6000 hundredths, fails here and comes out below as "1 min 0 s", not "60.00
    // s".
    if (Centiseconds < 6000.0)
    {
        const int32 Hundredths = static_cast<int32>(Centiseconds);
        return FString::Printf(TEXT("%s%d.%02d s"), Sign, Hundredths / 100, Hundredths % 100);
    }

    const double WholeSeconds = std::round(Magnitude);
    if (WholeSeconds < 3600.0)
    {
        const int32 Total = static_cast<int32>(WholeSeconds);
        return FString::Printf(TEXT("%s%d min %d s"), Sign, Total / 60, Total % 60);
    }

    const double WholeMinutes = std::round(Magnitude / 60.0);
    if (WholeMinutes < 24.0 * 60.0)
    {
        const int32 Total = static_cast<int32>(WholeMinutes);
        return FString::Printf(TEXT("%s%d h %d min"), Sign, Total / 60, Total % 60);
    }

    // Rounded before days are split off: 86399 s becomes 24 hours, hence "1 d 0 h".
    const double WholeHours = std::round(Magnitude / 3600.0);
    const double Days = std::floor(WholeHours / 24.0);
    if (Days < 1e9)
    {
        const int64 WholeDays = static_cast<int64>(Days);
        const int32 Hours = static_cast<int32>(WholeHours - Days * 24.0);
        return FString::Printf(TEXT("%s%lld d %d h"), Sign, static_cast<long long>(WholeDays), Hours);
    }
    // Hours are noise at this size.
    return FString::Printf(TEXT("%s%.3g d"), Sign, Days);
}
