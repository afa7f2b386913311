// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A refresh of the process list's model with 2000 processes: applying a snapshot that changed
// nothing, one where a few processes came and went, and a sorted one.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "ProcessModel.h"
#include "util/Format.h"

namespace {

// Times CProcessModel::Refresh on made-up lists of 2000 rows. Each benchmark fills its model once
// before the timed loop and then refreshes it on every pass; building the rows with Snapshot is
// part of the measured time. The same generation number gives identical rows, while a raised one
// swaps one row in a hundred.
std::vector<ProcessRow> Snapshot(int count, int generation)
{
    std::vector<ProcessRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    // With count 2000, row 100 has id 102100 in generation 1 and 104100 in generation 2. The kept
    // rows use 1000 + i, at most 2999, so they cannot meet the replaced ones.
    for (int i = 0; i < count; ++i) {
        // Every generation replaces 1 % of the processes.
        const int id = (i % 100 == 0) ? 100000 + generation * count + i : 1000 + i;
        ProcessRow r;
        // Both halves of the key come from the id, so a replaced row differs in both.
        r.key = {static_cast<ProcessId>(id), static_cast<std::uint64_t>(id) * 7};
        r.cells = {StrFormat("proc-%d", id % 97),
                   StrFormat("/usr/bin/proc-%d", id % 97),
                   StrFormat("%d", 1 + id % 50),
                   StrFormat("%d", 1 + id % 9),
                   "Normal (32)",
                   "8",
                   "0",
                   "Not Defined"};
        r.priorityClass = 32;
        rows.push_back(std::move(r));
    }
    return rows;
}

void BM_RefreshUnchanged(benchmark::State& state)
{
    CProcessModel model;
    model.Refresh(Snapshot(2000, 0), -1);
    for (auto _ : state)
        model.Refresh(Snapshot(2000, 0), -1);
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_RefreshUnchanged)->Unit(benchmark::kMillisecond);

void BM_RefreshChurn(benchmark::State& state)
{
    CProcessModel model;
    int generation = 0;
    model.Refresh(Snapshot(2000, generation), -1);
    for (auto _ : state)
        model.Refresh(Snapshot(2000, ++generation), -1);
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_RefreshChurn)->Unit(benchmark::kMillisecond);

void BM_RefreshSorted(benchmark::State& state)
{
    CProcessModel model;
    int generation = 0;
    // Column 0 has only 97 different names, so about twenty rows share each one.
    model.Refresh(Snapshot(2000, generation), 0);
    for (auto _ : state)
        model.Refresh(Snapshot(2000, ++generation), 0);
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_RefreshSorted)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
