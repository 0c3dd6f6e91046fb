/*
 * Keeps a queue of failure times per key and tells a caller how long to wait once the queue is
 * full. Both public methods hold the lock and run Forget on a queue before relying on it, so
 * expired times never count.
 */
#include "Auth/RateLimiter.h"

#include <cmath>

void FRateLimiter::Forget(std::deque<double>& KeyFailures, double Now) const
{
    // A clock set back (a device's trusted clock) must not keep a key locked: those go too.
    while (!KeyFailures.empty() && (KeyFailures.front() <= Now - WindowSeconds || KeyFailures.front() > Now))
    {
        KeyFailures.pop_front();
    }
}

std::optional<int> FRateLimiter::RetryAfter(const std::string& Key, double Now)
{
    const FScopedLock Lock(Mutex);
    const auto Found = Failures.find(Key);
    // Looking up with find adds no entry for a key without failures.
    if (Found == Failures.end())
    {
        return std::nullopt;
    }
    Forget(Found->second, Now);
    if (static_cast<int>(Found->second.size()) < Max)
    {
        return std::nullopt;
    }
    const double Wait = Found->second.front() + WindowSeconds - Now;
    // Rounded up, so 12.2 seconds left gives 13 and the oldest failure has expired by then.
    return Wait < 1.0 ? 1 : static_cast<int>(std::ceil(Wait));
}

void FRateLimiter::RecordFailure(const std::string& Key, double Now)
{
    const FScopedLock Lock(Mutex);
    if (Failures.size() > 10000)
    {
        for (auto Entry = Failures.begin(); Entry != Failures.end();)
        {
            Forget(Entry->second, Now);
            Entry = Entry->second.empty() ? Failures.erase(Entry) : std::next(Entry);
        }
    }
    std::deque<double>& KeyFailures = Failures[Key];
    Forget(KeyFailures, Now);
    KeyFailures.push_back(Now);
}
