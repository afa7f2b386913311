// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process snapshot over the running system: a whole walk, and the cost per process.

#include <benchmark/benchmark.h>

#include "processlist/ProcessColumns.h"
#include "sysinfo/linux/LinuxProcessEnum.h"

namespace {

void BM_Snapshot(benchmark::State& state)
{
    CLinuxProcessEnum processes;
    std::int64_t count = 0;
    for (auto _ : state) {
        std::int64_t n = 0;
        for (ProcessId id = processes.First(); id != kNoProcess; id = processes.Next())
            ++n;
        count += n;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(count);
    state.counters["processes"] =
        benchmark::Counter(static_cast<double>(count) / state.iterations());
    state.counters["per_process"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);

// The walk plus the cell texts of every row, as the list and the command-line tool build them.
void BM_SnapshotWithCells(benchmark::State& state)
{
    CLinuxProcessEnum processes;
    std::int64_t count = 0;
    for (auto _ : state) {
        for (ProcessId id = processes.First(); id != kNoProcess; id = processes.Next()) {
            auto cells = ProcessRowCells(processes);
            benchmark::DoNotOptimize(cells);
            ++count;
        }
    }
    state.counters["per_process"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SnapshotWithCells)->Unit(benchmark::kMillisecond);

}  // namespace
