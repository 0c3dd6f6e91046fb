// The benchmark program. A game process runs several threads, and both our shared references and the
// standard library's skip their atomic instructions while a process has only one; so a parked thread
// is started first, unless --single-threaded is given, and every row is measured as a game sees it.
// --fixed-iterations=N runs every benchmark exactly N times, so that instruction counts from two runs
// under callgrind give the cost of one iteration (Benchmarks/count-instructions).
#include "BenchmarkRow.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

int main(int ArgC, char** ArgV)
{
    bool bSingleThreaded = false;
    std::vector<char*> Arguments;
    for (int Index = 0; Index < ArgC; ++Index)
    {
        if (std::strcmp(ArgV[Index], "--single-threaded") == 0)
        {
            bSingleThreaded = true;
            continue;
        }
        if (std::strncmp(ArgV[Index], "--fixed-iterations=", 19) == 0)
        {
            SetRowIterations(std::strtoll(ArgV[Index] + 19, nullptr, 10));
            continue;
        }
        Arguments.push_back(ArgV[Index]);
    }
    int Count = static_cast<int>(Arguments.size());
    Arguments.push_back(nullptr);

    std::mutex Mutex;
    std::condition_variable Wake;
    bool bDone = false;
    std::thread Parked;
    if (!bSingleThreaded)
    {
        Parked = std::thread([&] {
            std::unique_lock<std::mutex> Lock(Mutex);
            Wake.wait(Lock, [&] { return bDone; });
        });
    }

    benchmark::AddCustomContext("threading", bSingleThreaded ? "single-threaded" : "multi-threaded");
    benchmark::Initialize(&Count, Arguments.data());
    if (benchmark::ReportUnrecognizedArguments(Count, Arguments.data()))
    {
        return 1;
    }
    RegisterServiceRows();
    RegisterPrimitiveRows();
    RegisterLedgerRows();
    RegisterLedgerScaleRows();
    RegisterSqliteRows();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (Parked.joinable())
    {
        {
            std::lock_guard<std::mutex> Lock(Mutex);
            bDone = true;
        }
        Wake.notify_one();
        Parked.join();
    }
    return 0;
}
