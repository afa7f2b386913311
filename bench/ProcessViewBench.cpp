// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// One refresh of the process view over the running system, as the auto-update timer runs it:
// the snapshot, the rows applied to the model, the columns fitted.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "ProcessView.h"
#include "Settings.h"
#include "processlist/ProcessColumns.h"
#include "sysinfo/ModuleEnum.h"
#include "sysinfo/ProcessEnum.h"

namespace {

void BM_ViewRefill(benchmark::State& state)
{
    CProcessView view(GetProcessEnum(), GetModuleEnum(), GetSettings());
    view.resize(1200, 800);
    view.show();
    view.InitialUpdate();
    if (state.range(0) == 0)
        view.RunCommand(cmd::ID_AUTO_RESIZE);  // off
    for (auto _ : state) {
        view.Refill();
        QApplication::processEvents();
    }
    state.counters["rows"] = view.Model().rowCount();
}
BENCHMARK(BM_ViewRefill)->Arg(1)->Arg(0)->ArgName("autoresize")->Unit(benchmark::kMillisecond);

void BM_SnapshotOnly(benchmark::State& state)
{
    for (auto _ : state) {
        auto rows = TakeProcessSnapshot(GetProcessEnum(), false);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_SnapshotOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
