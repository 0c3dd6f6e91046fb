// FFlushCommitter: group commit of the flushes that arrive together. The first caller to find no
// batch running leads: it takes every flush waiting (up to MaxBatch), applies them in one transaction
// (ApplyFlushes), commits once and wakes their callers; the others wait meanwhile. One commit, one
// disk sync and one round trip of each statement's kind serve many devices.
//
//   FFlushJob Job{...};
//   Committer.Run(Job);   // Job.Answer is set: the flush's answer, or 503 when the batch failed
#pragma once

#include "Routes/FlushBatch.h"

#include <condition_variable>
#include <deque>
#include <mutex>

class FFlushCommitter
{
public:
    static constexpr size_t MaxBatch = 64;

    explicit FFlushCommitter(FDatabasePool& InPool) : Pool(InPool) {}

    void Run(FFlushJob& Job);

private:
    struct FEntry
    {
        FFlushJob* Job;
        bool bDone = false;
    };

    // Applies and commits one batch; outside the lock.
    void Commit(const std::vector<FEntry*>& Batch);

    FDatabasePool& Pool;
    std::mutex Mutex;
    std::condition_variable Finished;
    std::deque<FEntry*> Waiting;
    bool bLeading = false;
};
