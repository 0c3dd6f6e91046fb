// FServerContext: what every route shares: the store, the server's clock, the sign-in and pairing
// rate limits, and whether the server answers over TLS (its cookies are Secure then).
#pragma once

#include "Auth/RateLimiter.h"
#include "Auth/ServerClock.h"
#include "Routes/FlushCommitter.h"
#include "Store/Transaction.h"

struct FServerContext
{
    FServerContext(FDatabasePool& InPool, FServerClock& InClock, bool bInTls)
        : Pool(InPool), Clock(InClock), bTls(bInTls), Flushes(InPool)
    {}

    FDatabasePool& Pool;
    FServerClock& Clock;
    bool bTls = false;
    // Devices' flushes, committed in groups.
    FFlushCommitter Flushes;
    // Five failed sign-ins a minute per account and per address; ten wrong pairing codes per address.
    FRateLimiter SignInsByAccount{5, 60.0};
    FRateLimiter SignInsByAddress{5, 60.0};
    FRateLimiter PairingsByAddress{10, 60.0};
};
