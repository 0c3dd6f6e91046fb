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
    FScopedLock Lock(Mutex);
    Waiting.push_back(&Own);
    while (!Own.bDone)
    {
        // Its own flush may be in another leader's batch already: then it leads only flushes still waiting.
        if (NumLeading == MaxLeading || Waiting.empty())
        {
            Finished.Wait(Mutex);
            continue;
        }
        ++NumLeading;
        std::vector<FEntry*> Batch;
        while (!Waiting.empty() && Batch.size() < MaxBatch)
        {
            Batch.push_back(Waiting.front());
            Waiting.pop_front();
        }
        Lock.Unlock();
        Commit(Batch);
        Lock.Lock();
        for (FEntry* Entry : Batch)
        {
            Entry->bDone = true;
        }
        --NumLeading;
        Finished.NotifyAll();
    }
}
