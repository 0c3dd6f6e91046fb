// FRateLimiter: at most Max failed tries per key (an account, an address) within Window seconds of
// the server's clock; past that, a try is refused until the oldest failure leaves the window. Keys of
// failures older than the window are dropped as new ones come, so memory stays bounded by recent use.
//
//   if (const auto Wait = SignIns.RetryAfter(Key, Now)) return Too many (Retry-After: *Wait);
//   if (!bRight) SignIns.RecordFailure(Key, Now);
#pragma once

#include "HAL/Mutex.h"

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

class FRateLimiter
{
public:
    FRateLimiter(int InMax, double InWindowSeconds) : Max(InMax), WindowSeconds(InWindowSeconds) {}

    // Whole seconds to wait (at least 1) when the key has used its tries; unset when it may try.
    std::optional<int> RetryAfter(const std::string& Key, double Now) EXCLUDES(Mutex);
    void RecordFailure(const std::string& Key, double Now) EXCLUDES(Mutex);

private:
    void Forget(std::deque<double>& Failures, double Now) const;

    const int Max;
    const double WindowSeconds;
    FMutex Mutex;
    std::unordered_map<std::string, std::deque<double>> Failures GUARDED_BY(Mutex);
};
