// A row of the performance table: our code and its baseline, registered as two benchmarks of one run
// ("ours:<row>" and "base:<row>") that carry the row's place, goal, item count and clock as counters,
// which BenchmarkTable.py reads back from the JSON report to print the table.
//
//   AddRow("FName ==", 1.0, 1, OursCompare, BaselineCompare);
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

using FBenchmarkBody = std::function<void(benchmark::State&)>;

// Which time the table compares: the benchmark thread's CPU time (what the game thread spends), real
// time, for work that waits on another process (a round trip to a server), or the time each side
// measures itself (State.SetIterationTime: another thread's CPU time, another program's run), or the
// CPU time of every thread of the process (the game thread's and the ledger's writer's together).
enum class ERowClock
{
    Cpu,
    Real,
    Manual,
    Process,
};

// Goal: the highest acceptable ratio ours / baseline; 0 shows the row without a goal. Items: the
// table shows times per item (per user of a pass, per entry of a lookup); 1 for whole operations. A
// side whose count differs from the other's (a run of 10,000 users against one of 100, flushes in a
// second) sets its own: State.counters["Items"]. Repetitions: for rows too long to repeat as often as
// the others, fewer; 0 takes the program's. Iterations: for rows whose iteration is a whole run of
// their own (which then sets its time), that many; 0 lets Google Benchmark choose.
void AddRow(const std::string& Name, double Goal, int64_t Items, FBenchmarkBody Ours, FBenchmarkBody Baseline,
            ERowClock Clock = ERowClock::Cpu, int32_t Repetitions = 0, int64_t Iterations = 0);
// Rows added afterwards run exactly Iterations times (for counting instructions); 0, the default,
// lets Google Benchmark choose.
void SetRowIterations(int64_t Iterations);

void RegisterServiceRows();
void RegisterPrimitiveRows();
void RegisterLedgerRows();
void RegisterLedgerScaleRows();
void RegisterSqliteRows();
