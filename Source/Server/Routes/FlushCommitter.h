// FFlushCommitter: group commit of the flushes that arrive together. A caller that finds fewer
// batches running than the pool has connections leads: it takes every flush waiting (up to MaxBatch),
// applies them in one transaction (ApplyFlushes), commits once and wakes their callers; the others
// wait meanwhile. One commit, one disk sync and one round trip of each statement's kind serve many
// devices. SQLite has one writer, so one batch runs at a time; PostgreSQL runs one batch on each of
// its connections, since one batch at a time would leave all but one of its backends idle. Batches
// lock rows in one order (FlushBatch.h), so those running together never deadlock.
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

    explicit FFlushCommitter(FDatabasePool& InPool) : Pool(InPool), MaxLeading(InPool.GetSize()) {}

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
    const size_t MaxLeading;
    std::mutex Mutex;
    std::condition_variable Finished;
    std::deque<FEntry*> Waiting;
    size_t NumLeading = 0;
};
