// Flushes applied together: several devices' flushes in one transaction, their rows locked in one
// order (flush sessions by device, then days by child and day, then each device's days by child, day,
// title and device, then where each child plays by child and device, then the devices), so that
// batches on two server instances never deadlock on each other. A single flush is a batch of one.
//
//   FFlushJob Job{Flush, Call.FamilyId, Call.DeviceId, Call.Now};
//   std::vector<FFlushJob*> Jobs = {&Job};
//   ApplyFlushes(Tx, Jobs);       // then Tx.Commit(); each Job.Answer is its caller's
#pragma once

#include "Http/ApiResponse.h"
#include "Store/Transaction.h"

#include <optional>
#include <string>
#include <vector>

struct FFlushIncrement
{
    std::string Account;
    std::string Day;
    // The game that counted the seconds; "" for none named.
    std::string Title;
    double Seconds = 0.0;
};

struct FFlushRead
{
    std::string Account;
    std::string Day;
    // The device's game: the answer carries its seconds of the day across the family's devices.
    std::optional<std::string> Title;
    // Each title's seconds of the recent days too.
    bool bTitleHistory = false;
};

// A flush as its body gave it, checked for form (ReadFlush in DeviceRoutes.cpp).
struct FFlush
{
    std::string Session;
    int64_t Sequence = 0;
    std::optional<double> Clock;
    std::vector<FFlushIncrement> Increments;
    std::vector<FFlushRead> Reads;
};

struct FFlushJob
{
    FFlush Flush;
    int64_t FamilyId = 0;
    int64_t DeviceId = 0;
    double Now = 0.0;
    // The answer once applied: 200 with the users read, or 400 for a day too far (nothing counted).
    FApiResponse Answer;
};

void ApplyFlushes(FTransaction& Tx, const std::vector<FFlushJob*>& Jobs);
