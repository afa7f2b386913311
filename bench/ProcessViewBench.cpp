// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// One refresh of the process view over the running system, as the auto-update timer runs it:
// the snapshot, the rows applied to the model, the columns fitted; and the filter field's
// keystrokes over a list of 5000 processes.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <string>

#include "ProcessView.h"
#include "Settings.h"
#include "processlist/ProcessColumns.h"
#include "sysinfo/ModuleEnum.h"
#include "sysinfo/ProcessEnum.h"
#include "sysinfo/WindowServices.h"
#if defined(__linux__)
#include "sysinfo/linux/LinuxProcessEnum.h"
#endif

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

#if defined(__linux__)
// A procfs tree of `count` processes, every tenth a "sleep", each a child of the one before.
class FakeProcTree {
public:
    explicit FakeProcTree(int count)
        : m_root(std::filesystem::temp_directory_path() /
                 ("kes-bench-proc-" + std::to_string(QCoreApplication::applicationPid())))
    {
        namespace fs = std::filesystem;
        for (int pid = 2; pid < count + 2; ++pid) {
            const fs::path dir = m_root / std::to_string(pid);
            fs::create_directories(dir);
            const std::string name = pid % 10 == 0 ? "sleep" : "worker-" + std::to_string(pid);
            std::ofstream(dir / "stat")
                << pid << " (" << name << ") S " << (pid % 50 == 0 ? 1 : pid - 1) << " " << pid
                << " " << pid << " 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 " << 1000 + pid
                << " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 17 0 0 0 0 0 0\n";
            fs::create_symlink("/usr/bin/" + name, dir / "exe");
        }
    }
    ~FakeProcTree() { std::filesystem::remove_all(m_root); }
    std::string Root() const { return m_root.string(); }

private:
    std::filesystem::path m_root;
};

// One keystroke in the filter field: typing "sleep" letter by letter and taking it back, each
// step applied to the view (the rows, the kept selection) and painted. range(0): tree view;
// range(1): the filter set and cleared at once instead.
void BM_FilterKeystroke5000(benchmark::State& state)
{
    FakeProcTree tree(5000);
    CNullWindowServices windows;
    CLinuxProcessEnum processes(tree.Root(), {}, windows);
    CProcessView view(processes, GetModuleEnum(), GetSettings());
    view.resize(1200, 800);
    view.show();
    view.InitialUpdate();
    view.SetTreeView(state.range(0) != 0);
    QApplication::processEvents();
    const QString word = QStringLiteral("sleep");
    std::vector<QString> steps;
    if (state.range(1) == 0) {
        for (int i = 1; i <= word.size(); ++i)
            steps.push_back(word.left(i));
        for (int i = word.size() - 1; i >= 0; --i)
            steps.push_back(word.left(i));
    } else {
        // The largest steps: 4500 rows go and come back each time.
        steps = {word, QString()};
    }
    std::size_t next = 0;
    for (auto _ : state) {
        view.SetFilterText(steps[next]);
        QApplication::processEvents();
        next = (next + 1) % steps.size();
    }
    state.counters["rows"] = view.Model().TotalCount();
}
BENCHMARK(BM_FilterKeystroke5000)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"tree", "setclear"})
    ->Unit(benchmark::kMillisecond);
#endif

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
