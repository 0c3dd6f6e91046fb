/*
 * Registers each comparison row with Google Benchmark as an "ours" and a "base" entry. AddRow
 * wraps both bodies in the same kind of lambda, which runs the body and then attaches the counters
 * that tie the pair together. SetRowIterations changes a file-wide value that is read at
 * registration, so it must be called before the rows it should affect.
 */
#include "BenchmarkRow.h"

namespace
{
// 0: Google Benchmark picks the iteration count.
int64_t RowIterations = 0;
} // namespace

void SetRowIterations(int64_t Iterations)
{
    RowIterations = Iterations;
}

void AddRow(const std::string& Name, double Goal, int64_t Items, FBenchmarkBody Ours, FBenchmarkBody Baseline,
            ERowClock Clock, int32_t Repetitions, int64_t Iterations)
{
    static int32_t NextRow = 0;
    // Taken once per AddRow call, so both sides carry the same number.
    const int32_t Row = NextRow++;
    const double RealTime = Clock == ERowClock::Cpu || Clock == ERowClock::Process ? 0.0 : 1.0;
    const auto Register = [&](const char* Side, FBenchmarkBody Body) {
        benchmark::internal::Benchmark* Registered =
            benchmark::RegisterBenchmark((std::string(Side) + ":" + Name).c_str(),
                                         [Body = std::move(Body), Row, Goal, Items, RealTime](benchmark::State& State) {
                                             Body(State);
                                             State.counters["Row"] = Row;
                                             State.counters["Goal"] = Goal;
                                             // emplace leaves an existing entry alone, so an Items
                                             // value set by the body survives; the other three
                                             // counters are overwritten.
                                             State.counters.emplace("Items", static_cast<double>(Items));
                                             State.counters["RealTime"] = RealTime;
                                         });
        Registered->Unit(benchmark::kNanosecond);
        if (Clock == ERowClock::Real)
        {
            Registered->UseRealTime();
        }
        if (Clock == ERowClock::Manual)
        {
            Registered->UseManualTime();
        }
        if (Clock == ERowClock::Process)
        {
            Registered->MeasureProcessCPUTime();
        }
        if (Repetitions > 0)
        {
            Registered->Repetitions(Repetitions);
        }
        if (RowIterations > 0 || Iterations > 0)
        {
            // The file-wide count wins: with RowIterations 5 and Iterations 1, five are run.
            Registered->Iterations(RowIterations > 0 ? RowIterations : Iterations);
        }
    };
    Register("ours", std::move(Ours));
    Register("base", std::move(Baseline));
}
