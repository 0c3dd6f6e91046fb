#include "Routes/FlushCommitter.h"

void FFlushCommitter::Commit(const std::vector<FEntry*>& Batch)
{
    std::vector<FFlushJob*> Jobs;
    for (FEntry* Entry : Batch)
    {
        Jobs.push_back(Entry->Job);
    }
    FTransaction Tx(Pool);
    ApplyFlushes(Tx, Jobs);
    if (!Tx.Commit())
    {
        // Nothing of the batch was kept; each device sends its flush again later.
        for (FFlushJob* Job : Jobs)
        {
            Job->Answer = FApiResponse::StoreUnavailable();
        }
    }
}

void FFlushCommitter::Run(FFlushJob& Job)
{
    FEntry Own{&Job};
    std::unique_lock<std::mutex> Lock(Mutex);
    Waiting.push_back(&Own);
    while (!Own.bDone)
    {
        if (bLeading)
        {
            Finished.wait(Lock);
            continue;
        }
        bLeading = true;
        std::vector<FEntry*> Batch;
        while (!Waiting.empty() && Batch.size() < MaxBatch)
        {
            Batch.push_back(Waiting.front());
            Waiting.pop_front();
        }
        Lock.unlock();
        Commit(Batch);
        Lock.lock();
        for (FEntry* Entry : Batch)
        {
            Entry->bDone = true;
        }
        bLeading = false;
        Finished.notify_all();
    }
}
