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

#include "HAL/ConditionVariable.h"
#include "HAL/Mutex.h"
#include "Routes/FlushBatch.h"

#include <deque>

class FFlushCommitter
{
public:
    static constexpr size_t MaxBatch = 64;

    explicit FFlushCommitter(FDatabasePool& InPool) : Pool(InPool), MaxLeading(InPool.GetSize()) {}

    void Run(FFlushJob& Job) EXCLUDES(Mutex);

private:
    struct FEntry
    {
        FFlushJob* Job;
        bool bDone = false;
    };

    // Applies and commits one batch; outside the lock.
    void Commit(const std::vector<FEntry*>& Batch) EXCLUDES(Mutex);

    FDatabasePool& Pool;
    const size_t MaxLeading;
    FMutex Mutex;
    FConditionVariable Finished;
    std::deque<FEntry*> Waiting GUARDED_BY(Mutex);
    size_t NumLeading GUARDED_BY(Mutex) = 0;
};
