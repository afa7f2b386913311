// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the process view: sorting and its arrows, selection, columns, colours, tips, refresh.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "HeaderArrowPixels.h"
#include "ListCommands.h"
#include "ModulesBar.h"
#include "ProcessView.h"
#include "Settings.h"
#include "SortToolkit.h"
#include "SystemIcons.h"
#include "TestChild.h"
#include "ThreadsBar.h"
#include "res/StringTable.h"
#include "sysinfo/FileVersionInfo.h"
#include "sysinfo/ModuleEnum.h"
#include "sysinfo/WindowServices.h"
#include "sysinfo/linux/LinuxModuleEnum.h"
#include "sysinfo/linux/LinuxProcessEnum.h"
#include "sysinfo/linux/LinuxThreadEnum.h"
#include "sysinfo/linux/ThreadHolder.h"
#include "sysinfo/WindowServices.h"

namespace fs = std::filesystem;

namespace {

// A procfs tree the test changes between refreshes.
class FakeProc {
public:
    FakeProc()
        : m_root(fs::temp_directory_path() /
                 ("kes-proc-" + std::to_string(::getpid()) + "-" + std::to_string(s_next++)))
    {
        fs::create_directories(m_root);
    }
    ~FakeProc() { fs::remove_all(m_root); }

    void Add(int pid, const std::string& name, int threads, std::uint64_t start, int nice = 0)
    {
        const fs::path dir = m_root / std::to_string(pid);
        fs::create_directories(dir);
        std::ofstream(dir / "stat")
            << pid << " (" << name << ") S 1 " << pid << " " << pid
            << " 0 -1 4194560 0 0 0 0 0 0 0 0 20 " << nice << " " << threads << " 0 " << start
            << " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 17 0 0 0 0 0 0\n";
        fs::remove(dir / "exe");
        fs::create_symlink("/usr/bin/" + name, dir / "exe");
    }
    void Remove(int pid) { fs::remove_all(m_root / std::to_string(pid)); }
    std::string Root() const { return m_root.string(); }

private:
    static inline int s_next = 0;
    fs::path m_root;
};

// Windows for some processes.
class FakeWindows : public CWindowServices {
public:
    std::vector<ProcessId> owners;
    void Refresh() override {}
    bool HasOwner(WindowId) override { return false; }
    std::vector<WindowId> DescendantWindows(WindowId) override { return {}; }
    bool IsWindow(WindowId w) override { return w >= 1 && w <= owners.size(); }
    std::optional<bool> IsHungWindow(WindowId) override { return std::nullopt; }
    bool SendCloseRequest(WindowId, std::uint32_t) override { return false; }
    bool TopLevelWindows(std::vector<WindowId>& out) override
    {
        out.clear();
        for (std::size_t i = 0; i < owners.size(); ++i)
            out.push_back(i + 1);
        return true;
    }
    ProcessId WindowProcessId(WindowId w) override
    {
        return w >= 1 && w <= owners.size() ? owners[w - 1] : kNoProcess;
    }
};

class ProcessViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sort state of an earlier test must not leak into this one.
        WriteSettingDword(QStringLiteral("KesSortCol"), 0);
        WriteSettingDword(QStringLiteral("KesSortOrder"), 1);
        GetSettings().showAppsOnly = 0;
        proc.Add(10, "alpha", 1, 100);
        proc.Add(20, "charlie", 4, 200);
        proc.Add(30, "bravo", 2, 300);
        enumerator =
            std::make_unique<CLinuxProcessEnum>(proc.Root(), std::vector<std::string>{}, windows);
        view = std::make_unique<CProcessView>(*enumerator, GetModuleEnum(), GetSettings());
        tester = std::make_unique<QAbstractItemModelTester>(
            &view->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        view->resize(900, 400);
    }

    std::vector<QString> Column(int column)
    {
        std::vector<QString> out;
        for (int r = 0; r < view->Model().rowCount(); ++r)
            out.push_back(view->Model().CellText(r, column));
        return out;
    }
    int RowOf(const QString& name)
    {
        for (int r = 0; r < view->Model().rowCount(); ++r)
            if (view->Model().CellText(r, ColumnIndex(ProcessColumn::ColModule)) == name)
                return r;
        return -1;
    }
    CSortHeader* Header() { return static_cast<CSortHeader*>(view->horizontalHeader()); }
    void SelectRow(int row)
    {
        view->selectionModel()->setCurrentIndex(view->Model().index(row, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    }
    bool Enabled(cmd::Id id)
    {
        CCmdUI ui;
        return view->QueryCommand(id, ui) && ui.Enabled();
    }

    FakeProc proc;
    FakeWindows windows;
    std::unique_ptr<CLinuxProcessEnum> enumerator;
    std::unique_ptr<CProcessView> view;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

using V = std::vector<QString>;

// The modal windows that `act` opens ("object name: title", one a line), each closed again at once.
std::string ModalsOpenedBy(const std::function<void()>& act)
{
    QStringList shown;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        shown << w->objectName() + QStringLiteral(": ") + w->windowTitle();
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    });
    poll.start();
    act();
    QApplication::processEvents();
    return shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ProcessViewTest, FirstStartSortsByModuleAscendingAndSelectsFirstAndLast)
{
    view->InitialUpdate();
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColModule)), (V{"alpha", "bravo", "charlie"}));
    EXPECT_EQ(Header()->ArrowColumn(), ColumnIndex(ProcessColumn::ColModule));
    EXPECT_EQ(Header()->Arrow(), SortArrow::Up);
    QApplication::processEvents();  // the posted last-row selection
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(view->currentIndex().row(), 2);
    EXPECT_EQ(view->GetSelectedPid(), 20u);
}

TEST_F(ProcessViewTest, RefreshInPlaceKeepsTheSelectedProcess)
{
    view->InitialUpdate();
    QApplication::processEvents();
    const int bravo = RowOf("bravo");
    view->selectionModel()->setCurrentIndex(view->Model().index(bravo, 0),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    // A process goes, two come (one sorting before the selected row), one changes.
    proc.Remove(10);
    proc.Add(5, "aardvark", 1, 50);
    proc.Add(40, "delta", 1, 400);
    proc.Add(20, "charlie", 7, 200);
    view->Refill();
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColModule)),
              (V{"aardvark", "bravo", "charlie", "delta"}));
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColThreadsCount)), (V{"1", "2", "7", "1"}));
    EXPECT_EQ(view->GetSelectedPid(), 30u);
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);

    // The same id with another start time is another process: the selection does not follow.
    proc.Remove(30);
    proc.Add(30, "bravo", 2, 999);
    view->Refill();
    EXPECT_FALSE(view->selectionModel()->hasSelection());
    for (int i = 0; i < 20; ++i) {
        view->selectionModel()->setCurrentIndex(view->Model().index(RowOf("delta"), 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        view->Refill();
        ASSERT_EQ(view->GetSelectedPid(), 40u);
    }
}

// The ended process's neighbours must not become the target of what acts on the selection. Their
// ids lie above the kernel's largest process id, so no real process can be reached either.
TEST_F(ProcessViewTest, WhenTheSelectedProcessEndsNothingIsSelectedUntilTheUserSelects)
{
    constexpr ProcessId kBefore = 5000001, kGone = 5000002, kAfter = 5000003;
    proc.Add(kBefore, "kestrel", 1, 100);
    proc.Add(kGone, "kestrum", 1, 200);
    proc.Add(kAfter, "kite", 1, 300);
    windows.owners = {kBefore, kGone, kAfter};  // Notify would be open to a neighbour
    view->show();
    view->InitialUpdate();
    QApplication::processEvents();
    SelectRow(RowOf("kestrum"));
    QSignalSpy told(view.get(), &CProcessView::ProcessSelected);
    ASSERT_TRUE(told.wait(1000));
    ASSERT_EQ(told.takeFirst().at(0).toUInt(), kGone);
    ASSERT_TRUE(Enabled(cmd::ID_KILL));
    ASSERT_TRUE(Enabled(cmd::ID_NOTIFY));

    proc.Remove(kGone);
    view->Refill();
    QTest::qWait(CProcessView::kSelectionSettleMs + 100);
    EXPECT_FALSE(view->selectionModel()->hasSelection());
    EXPECT_FALSE(view->currentIndex().isValid())
        << "the focus went to row " << view->currentIndex().row();
    EXPECT_EQ(view->GetSelectedPid(), kNoProcess);
    EXPECT_EQ(view->GetSelectedKey().pid, kNoProcess);
    EXPECT_EQ(view->GetSelectedPath().toStdString(), "");
    // Both bars are told at once that no process is selected, and of nothing else.
    EXPECT_EQ(told.count(), 1);
    if (!told.isEmpty()) {
        EXPECT_EQ(told.at(0).at(0).toUInt(), kNoProcess);
    }

    for (cmd::Id id : {cmd::ID_KILL, cmd::ID_NOTIFY, cmd::ID_PROPERTIES, cmd::ID_VIEWER_FIRST})
        EXPECT_FALSE(Enabled(id)) << id;
    std::unique_ptr<QMenu> menu(view->BuildContextMenu());
    for (QAction* a : menu->actions()) {
        if (CommandOf(a) == cmd::ID_KILL || CommandOf(a) == cmd::ID_NOTIFY ||
            CommandOf(a) == cmd::ID_PROPERTIES) {
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
    }
    // Del and a priority choice reach no process: no Kill dialog, no failure message.
    EXPECT_EQ(ModalsOpenedBy([&] { view->RunCommand(cmd::ID_KILL); }), "");
    view->Commands().OpenPriorityEditor(RowOf("kite"),
                                        ColumnIndex(ProcessColumn::ColProcessPriority));
    EXPECT_TRUE(!view->Commands().PriorityEditor() ||
                !view->Commands().PriorityEditor()->isVisible());
    bool changed = true;
    EXPECT_EQ(ModalsOpenedBy([&] { changed = view->Commands().SetSelectedPriority(64); }), "");
    EXPECT_FALSE(changed);

    // Selecting again opens the commands for the new row.
    SelectRow(RowOf("kite"));
    EXPECT_EQ(view->GetSelectedPid(), kAfter);
    EXPECT_TRUE(Enabled(cmd::ID_KILL));
    EXPECT_TRUE(Enabled(cmd::ID_PROPERTIES));
    ASSERT_TRUE(told.wait(1000));
    EXPECT_EQ(told.last().at(0).toUInt(), kAfter);
}

// Only a selected row is the selected process, not the focus row left after Ctrl+click.
TEST_F(ProcessViewTest, AnUnselectedFocusRowIsNoSelection)
{
    view->InitialUpdate();
    QApplication::processEvents();
    SelectRow(RowOf("bravo"));
    view->selectionModel()->select(view->Model().index(RowOf("bravo"), 0),
                                   QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // Another row stays selected: Copy takes no row for the unselected focus row either.
    view->selectionModel()->select(view->Model().index(RowOf("charlie"), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(view->currentIndex().isValid());
    EXPECT_EQ(view->GetSelectedPid(), kNoProcess);
    EXPECT_FALSE(Enabled(cmd::ID_KILL));
    const QPoint outside = view->mapToGlobal(QPoint(-50, -50));
    EXPECT_EQ(ListCopyText(*view, outside).toStdString(), "");
    EXPECT_FALSE(CanCopyListText(*view, outside));

    // Selecting the focus row again (a click on it, Space) makes it the selected process, and
    // the bars hear of it, although the focus did not move.
    QTest::qWait(CProcessView::kSelectionSettleMs + 100);  // the focus change has settled
    QSignalSpy told(view.get(), &CProcessView::ProcessSelected);
    view->selectionModel()->select(view->Model().index(RowOf("bravo"), 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(view->GetSelectedPid(), 30u);
    ASSERT_TRUE(told.wait(1000));
    EXPECT_EQ(told.last().at(0).toUInt(), 30u);
}

TEST_F(ProcessViewTest, HeaderShowsTheSortArrowInItsPixels)
{
    view->show();
    view->InitialUpdate();
    struct Case {
        int click;   // the column clicked first, -1 for none
        int column;  // where the arrow must be
        SortArrow shape;
    };
    const Case cases[] = {
        {-1, ColumnIndex(ProcessColumn::ColModule),
         SortArrow::Up},  // first start: Module ascending
        {ColumnIndex(ProcessColumn::ColThreadsCount), ColumnIndex(ProcessColumn::ColThreadsCount),
         SortArrow::Down},  // a new column starts descending
        {ColumnIndex(ProcessColumn::ColThreadsCount), ColumnIndex(ProcessColumn::ColThreadsCount),
         SortArrow::Up},
    };
    for (const Case& c : cases) {
        if (c.click >= 0)
            emit view->horizontalHeader()->sectionClicked(c.click);
        const HeaderArrowPixels arrow = FindHeaderArrow(*Header(), c.column);
        EXPECT_EQ(arrow.shape, c.shape)
            << "column " << c.column << ", box " << arrow.box.width() << "x" << arrow.box.height();
        EXPECT_GE(arrow.box.width(), 6);
        EXPECT_LE(arrow.box.width(), 12);
        // To the right of the header text.
        const int textRight =
            Header()->sectionViewportPosition(c.column) +
            Header()->fontMetrics().horizontalAdvance(
                view->Model().headerData(c.column, Qt::Horizontal, Qt::DisplayRole).toString());
        EXPECT_GT(arrow.box.left(), textRight);
        const int other = c.column == ColumnIndex(ProcessColumn::ColModule)
                              ? ColumnIndex(ProcessColumn::ColThreadsCount)
                              : ColumnIndex(ProcessColumn::ColModule);
        EXPECT_TRUE(FindHeaderArrow(*Header(), other).box.isEmpty()) << other;
    }
}

// Each fitted column holds its widest cell as the item delegate lays it out (text, margins,
// icon, grid line), so nothing is cut off.
TEST_F(ProcessViewTest, FittedColumnsHoldTheirWidestCell)
{
    proc.Add(40, "kestrum-process-viewer", 12345, 400);
    view->Model().SetIconProvider([](const QString&, ProcessId, bool) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::darkBlue);
        return QIcon(pixmap);
    });
    view->show();
    view->InitialUpdate();
    QHeaderView* h = view->horizontalHeader();
    QAbstractItemView* list = view.get();
    for (const bool grid : {false, true}) {
        view->SetGridLines(grid);
        view->Refill();
        for (int c = 0; c + 1 < h->count(); ++c) {
            const int cells = list->sizeHintForColumn(c);
            EXPECT_GE(h->sectionSize(c), cells)
                << "column " << c << (grid ? " with" : " without") << " grid lines";
            // And no wider than the cells or the header text need.
            EXPECT_LE(h->sectionSize(c), std::max(cells, h->sectionSizeHint(c)) + 1) << c;
        }
    }
}

TEST_F(ProcessViewTest, ColumnClicksSortAndShowArrows)
{
    view->InitialUpdate();
    view->horizontalHeader()->sectionClicked(ColumnIndex(ProcessColumn::ColThreadsCount));
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColThreadsCount)),
              (V{"4", "2", "1"}));  // a new column starts descending
    EXPECT_EQ(Header()->ArrowColumn(), ColumnIndex(ProcessColumn::ColThreadsCount));
    EXPECT_EQ(Header()->Arrow(), SortArrow::Down);
    view->horizontalHeader()->sectionClicked(ColumnIndex(ProcessColumn::ColThreadsCount));
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColThreadsCount)), (V{"1", "2", "4"}));
    EXPECT_EQ(Header()->Arrow(), SortArrow::Up);
    view->horizontalHeader()->sectionClicked(
        ColumnIndex(ProcessColumn::ColModule));  // resumes Module's direction
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColModule)), (V{"alpha", "bravo", "charlie"}));
    EXPECT_EQ(Header()->Arrow(), SortArrow::Up);
    // A refresh re-applies the sort of the current column.
    view->horizontalHeader()->sectionClicked(ColumnIndex(ProcessColumn::ColModule));
    proc.Add(50, "zulu", 1, 500);
    view->Refill();
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColModule)),
              (V{"zulu", "charlie", "bravo", "alpha"}));
}

TEST_F(ProcessViewTest, SortStateSurvivesARestart)
{
    view->InitialUpdate();
    view->horizontalHeader()->sectionClicked(ColumnIndex(ProcessColumn::ColThreadsCount));
    view.reset();  // saves the sort state
    std::uint32_t col = 99, order = 99;
    ReadSettingDword(QStringLiteral("KesSortCol"), col);
    ReadSettingDword(QStringLiteral("KesSortOrder"), order);
    EXPECT_EQ(col, static_cast<std::uint32_t>(ColumnIndex(ProcessColumn::ColThreadsCount)));
    EXPECT_EQ(static_cast<std::int32_t>(order), -1);

    view = std::make_unique<CProcessView>(*enumerator, GetModuleEnum(), GetSettings());
    view->InitialUpdate();
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColThreadsCount)), (V{"4", "2", "1"}));
    EXPECT_EQ(Header()->Arrow(), SortArrow::Down);
}

TEST_F(ProcessViewTest, SavedOrderZeroSortsDescendingWithoutArrow)
{
    WriteSettingDword(QStringLiteral("KesSortCol"), ColumnIndex(ProcessColumn::ColThreadsCount));
    WriteSettingDword(QStringLiteral("KesSortOrder"), 0);
    view = std::make_unique<CProcessView>(*enumerator, GetModuleEnum(), GetSettings());
    view->InitialUpdate();
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColThreadsCount)), (V{"4", "2", "1"}));
    EXPECT_EQ(Header()->Arrow(), SortArrow::None);
}

TEST_F(ProcessViewTest, ColoursStripesAndMarks)
{
    windows.owners = {30};  // bravo has a window
    view->InitialUpdate();
    CProcessModel& m = view->Model();
    const QColor stripe(245, 245, 245);
    const QColor tip = QApplication::palette().color(QPalette::ToolTipBase);
    auto bg = [&](int row) { return m.index(row, 0).data(Qt::BackgroundRole); };
    EXPECT_FALSE(bg(0).isValid());          // alpha: even row
    EXPECT_EQ(bg(1).value<QColor>(), tip);  // bravo: odd row, but windowed
    EXPECT_FALSE(bg(2).isValid());          // charlie: even
    m.SetMarked(2, true);
    EXPECT_TRUE(m.index(2, 3).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m.index(1, 3).data(Qt::FontRole).isValid());
    view->Refill();  // marks do not survive a rebuild
    EXPECT_FALSE(m.index(2, 3).data(Qt::FontRole).isValid());

    windows.owners = {};
    view->Refill();
    EXPECT_EQ(bg(1).value<QColor>(), stripe);

    // Applications only: the windowless are gone and nothing is on the tooltip colour.
    windows.owners = {30, 20};
    view->RunCommand(cmd::ID_SHOW_APPS_ONLY);
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColModule)), (V{"bravo", "charlie"}));
    EXPECT_EQ(bg(1).value<QColor>(), stripe);
    EXPECT_FALSE(bg(0).isValid());
    view->RunCommand(cmd::ID_SHOW_APPS_ONLY);
}

TEST_F(ProcessViewTest, SelectionSettlesBeforeTheBarsAreTold)
{
    view->InitialUpdate();
    QApplication::processEvents();
    QSignalSpy spy(view.get(), &CProcessView::ProcessSelected);
    for (int row : {0, 1, 2, 0}) {
        view->selectionModel()->setCurrentIndex(view->Model().index(row, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        QTest::qWait(30);
    }
    EXPECT_EQ(spy.count(), 0);  // each change restarts the wait
    ASSERT_TRUE(spy.wait(1000));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUInt(), 10u);
}

TEST_F(ProcessViewTest, UpdateRatesAndAutoUpdate)
{
    view->InitialUpdate();
    CCmdUI ui;
    ASSERT_TRUE(view->QueryCommand(cmd::ID_RATE_NORMAL, ui));
    EXPECT_TRUE(ui.Radio());
    EXPECT_EQ(ui.Check(), 1);
    view->RunCommand(cmd::ID_RATE_LOWEST);
    EXPECT_TRUE(view->AutoUpdate());
    EXPECT_EQ(view->RefreshInterval(), 10000);
    view->RunCommand(cmd::ID_AUTO_UPDATE);
    EXPECT_FALSE(view->AutoUpdate());
    EXPECT_EQ(view->RefreshInterval(), 10000);
    CCmdUI lowest;
    view->QueryCommand(cmd::ID_RATE_LOWEST, lowest);
    EXPECT_EQ(lowest.Check(), 1);
}

TEST_F(ProcessViewTest, StretchAndFit)
{
    view->InitialUpdate();
    view->show();
    QHeaderView* h = view->horizontalHeader();
    const int width = view->viewport()->width();
    int sum = 0;
    for (int c = 0; c < h->count(); ++c)
        sum += h->sectionSize(c);
    EXPECT_EQ(sum, width);  // the last column fills the rest
    // A last column of width 0 is skipped: the one before it is widened.
    h->resizeSection(ColumnIndex(ProcessColumn::ColState), 0);
    StretchLastColumn(view.get(), width + 300);
    int sum2 = 0;
    for (int c = 0; c < h->count(); ++c)
        sum2 += h->sectionSize(c);
    EXPECT_EQ(sum2, width + 300);
    EXPECT_EQ(h->sectionSize(ColumnIndex(ProcessColumn::ColState)), 0);
    // Columns already wider than the list are left alone.
    const int before = h->sectionSize(ColumnIndex(ProcessColumn::ColReferences));
    StretchLastColumn(view.get(), 10);
    EXPECT_EQ(h->sectionSize(ColumnIndex(ProcessColumn::ColReferences)), before);
}

TEST_F(ProcessViewTest, TipsNameThePackageOfADebianBinary)
{
    if (!fs::exists("/var/lib/dpkg/status") || !fs::exists("/usr/bin/bash"))
        GTEST_SKIP() << "not a Debian system";
    proc.Add(60, "bash", 1, 600);
    view->Model().SetTipProvider([](const QString& path) {
        return QString::fromStdString(GetVersionTipText(path.toStdString()));
    });
    view->InitialUpdate();
    const int row = RowOf("bash");
    ASSERT_GE(row, 0);
    EXPECT_EQ(view->Model().CellText(row, ColumnIndex(ProcessColumn::ColPath)), "/usr/bin/bash");
    EXPECT_EQ(view->Model()
                  .index(row, ColumnIndex(ProcessColumn::ColState))
                  .data(Qt::ToolTipRole)
                  .toString(),
              "GNU Bourne Again SHell\nbash");
}

TEST_F(ProcessViewTest, ReplacedExecutableShowsItsNameAndTheStateInTheTip)
{
    proc.Add(70, "upgraded", 1, 700);
    const fs::path exe = fs::path(proc.Root()) / "70" / "exe";
    fs::remove(exe);
    fs::create_symlink("/usr/bin/upgraded (deleted)", exe);
    view->InitialUpdate();
    const int row = RowOf("upgraded");
    ASSERT_GE(row, 0) << "the file's own name";
    EXPECT_EQ(view->Model().CellText(row, ColumnIndex(ProcessColumn::ColPath)),
              "/usr/bin/upgraded");
    const QString replaced = QString::fromStdString(LoadString(ids::IDS_FILE_REPLACED));
    EXPECT_TRUE(view->Model()
                    .index(row, ColumnIndex(ProcessColumn::ColModule))
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(replaced));
    EXPECT_FALSE(view->Model()
                     .index(RowOf("alpha"), ColumnIndex(ProcessColumn::ColModule))
                     .data(Qt::ToolTipRole)
                     .toString()
                     .contains(replaced));
}

// Windows with an icon of their own, so that each windowed process has an icon of its own.
class IconWindows : public FakeWindows {
public:
    WindowIcon GetWindowIcon(WindowId, std::uint32_t) override { return {1, 1, {0xFF102030u}}; }
};

TEST(ProcessViewIcons, IconCacheKeepsOnlyTheLiveProcesses)
{
    FakeProc proc;
    IconWindows windows;
    CLinuxProcessEnum processes(proc.Root(), {}, windows);
    CProcessView view(processes, GetModuleEnum(), GetSettings());
    auto showIcons = [&] {
        view.Refill();
        // Drawn, so that each icon is looked up.
        for (int r = 0; r < view.Model().rowCount(); ++r)
            (void)qvariant_cast<QIcon>(view.Model()
                                           .index(r, ColumnIndex(ProcessColumn::ColModule))
                                           .data(Qt::DecorationRole))
                .pixmap(16, 16);
    };
    proc.Add(10, "steady", 1, 100);
    windows.owners = {10};
    showIcons();
    const int settled = GetSystemImageList().Count();
    // Windowed processes come and go, one at a time.
    for (int i = 0; i < 50; ++i) {
        const int pid = 1000 + i;
        proc.Add(pid, "churn", 1, 1000 + static_cast<std::uint64_t>(i));
        windows.owners = {10, static_cast<ProcessId>(pid)};
        showIcons();
        proc.Remove(pid);
        windows.owners = {10};
        showIcons();
    }
    EXPECT_LE(GetSystemImageList().Count(), settled + 1);
}

// Icons cost file-system work (the icon theme, the file's type): only the rows on screen are
// looked up, however many rows the list holds and whatever measures them (auto-resize).
TEST(ProcessViewIcons, OnlyTheRowsDrawnAreLookedUp)
{
    FakeProc proc;
    FakeWindows windows;
    constexpr int kRows = 300;
    for (int i = 0; i < kRows; ++i)
        proc.Add(1000 + i, "lazy" + std::to_string(i), 1, 100 + static_cast<std::uint64_t>(i));
    CLinuxProcessEnum processes(proc.Root(), {}, windows);
    CProcessView view(processes, GetModuleEnum(), GetSettings());
    view.resize(600, 200);
    CSystemImageList& icons = GetSystemImageList();
    const int before = icons.LookUpCount();
    view.InitialUpdate();
    FitColumns(&view, -1);  // measures every row, icons included
    ASSERT_EQ(view.Model().rowCount(), kRows);
    EXPECT_EQ(icons.LookUpCount(), before) << "nothing drawn yet";
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.viewport()->repaint();
    const int shown = view.rowAt(view.viewport()->height() - 1) + 1;
    const int drawn = icons.LookUpCount() - before;
    EXPECT_GT(drawn, 0);
    EXPECT_LE(drawn, (shown > 0 ? shown : 20) + 1);
    // Drawn again: each file was looked up once.
    view.viewport()->repaint();
    EXPECT_EQ(icons.LookUpCount() - before, drawn);
}

// A name the icon theme lacks is asked of the theme once, however many files carry it.
TEST(ProcessViewIcons, FailedThemeLookUpsAreRemembered)
{
    CSystemImageList& icons = GetSystemImageList();
    const QString dir = QString::fromStdString(
        (fs::temp_directory_path() / ("kes-icons-" + std::to_string(::getpid()))).string());
    fs::create_directories(dir.toStdString());
    auto draw = [&](const QString& path) { (void)DeferredSystemIcon(path).pixmap(16, 16); };
    // Files of one type the theme has no icon for (a type of this test's own).
    for (int i = 0; i < 3; ++i)
        std::ofstream((dir + QStringLiteral("/warmup%1.kesnone").arg(i)).toStdString()) << "x";
    draw(dir + QStringLiteral("/warmup0.kesnone"));
    const int names = icons.ThemeLookUpCount();
    const int files = icons.LookUpCount();
    for (int i = 0; i < 20; ++i) {
        const QString path = dir + QStringLiteral("/plain%1.kesnone").arg(i);
        std::ofstream(path.toStdString()) << "x";
        draw(path);
        draw(path);
    }
    EXPECT_EQ(icons.LookUpCount() - files, 20) << "one look-up per file";
    EXPECT_EQ(icons.ThemeLookUpCount(), names) << "the missing names were remembered";
    fs::remove_all(dir.toStdString());
}

// The desktop entries are read off the GUI thread; when they arrive the lists draw again.
TEST(ProcessViewIcons, DesktopEntriesArriveAndTheListsRedraw)
{
    CSystemImageList& icons = GetSystemImageList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return icons.DesktopEntriesReady(); }, 10000));
    // A list repaints its rows on the signal.
    FakeProc proc;
    FakeWindows windows;
    proc.Add(10, "redrawn", 1, 100);
    CLinuxProcessEnum processes(proc.Root(), {}, windows);
    CProcessView view(processes, GetModuleEnum(), GetSettings());
    view.resize(400, 200);
    view.InitialUpdate();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    view.viewport()->installEventFilter(&counter);
    emit icons.IconsChanged();
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
    view.viewport()->removeEventFilter(&counter);
}

// The real system: a process started after the list shows up within one refresh at the
// highest rate.
TEST(ProcessViewLive, NewProcessAppearsWithinOneRefreshAtHighest)
{
    CProcessView view(GetProcessEnum(), GetModuleEnum(), GetSettings());
    view.resize(800, 300);
    view.show();
    view.InitialUpdate();
    view.RunCommand(cmd::ID_RATE_HIGHEST);
    ASSERT_TRUE(view.AutoUpdate());
    ASSERT_EQ(view.RefreshInterval(), 1000);
    TestChild sleeper = TestChild::Program({"/usr/bin/sleep", "1000"});
    const auto listed = [&] {
        for (const auto& row : view.Model().Rows())
            if (row.record.key.pid == static_cast<ProcessId>(sleeper.pid()))
                return row.cells[ColumnIndex(ProcessColumn::ColModule)] == "sleep" &&
                       row.cells[ColumnIndex(ProcessColumn::ColPath)] == "/usr/bin/sleep";
        return false;
    };
    EXPECT_FALSE(listed());
    QTest::qWait(1300);
    EXPECT_TRUE(listed());
}

// The real system, the bars wired to the view as the main frame wires them: when the selected
// process (a child of ours) ends, both bars are told that no process is selected, and a bar's
// own refresh asks for none, not for a neighbour.
TEST(ProcessViewLive, BothBarsDropTheEndedProcess)
{
    QMainWindow window;
    auto* view = new CProcessView(GetProcessEnum(), GetModuleEnum(), GetSettings(), &window);
    window.setCentralWidget(view);
    CNullWindowServices windows;
    CThreadHolder holder;
    CLinuxThreadEnum threads("/proc", windows, holder);
    CLinuxModuleEnum modules;
    auto* threadsBar = new CThreadsBar(threads, GetSettings(), &window);
    auto* modulesBar = new CModulesBar(modules, GetSettings(), &window);
    ListBarLinks links;
    links.selectedPid = [view] { return view->GetSelectedPid(); };
    links.selectedPath = [view] { return view->GetSelectedPath(); };
    const std::vector<CListBar*> bars = {threadsBar, modulesBar};
    for (CListBar* bar : bars) {
        bar->SetLinks(links);
        window.addDockWidget(Qt::BottomDockWidgetArea, bar);
    }
    QObject::connect(view, &CProcessView::ProcessSelected, &window, [&](ProcessId pid) {
        for (CListBar* bar : bars)
            bar->OnProcessSelected(view, 1, pid);
    });
    window.resize(1000, 700);
    window.show();

    TestChild child({"--threads", "3"});
    const auto pid = static_cast<ProcessId>(child.pid());
    view->InitialUpdate();
    QApplication::processEvents();
    int row = -1;
    for (int r = 0; r < view->Model().rowCount(); ++r)
        if (view->Model().RowAt(r).record.key.pid == pid)
            row = r;
    ASSERT_GE(row, 0);
    QSignalSpy told(view, &CProcessView::ProcessSelected);
    view->selectionModel()->setCurrentIndex(view->Model().index(row, 0),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    ASSERT_TRUE(told.wait(1000));
    ASSERT_EQ(threadsBar->CurrentProcessId(), pid);
    ASSERT_GT(threadsBar->Model().rowCount(), 1);
    ASSERT_GT(modulesBar->Model().rowCount(), 0);
    const std::uint64_t modulesFill = modulesBar->Generation();

    ASSERT_EQ(::kill(child.pid(), SIGKILL), 0);
    ASSERT_TRUE(child.Reap(5000));
    view->Refill();
    EXPECT_EQ(threadsBar->CurrentProcessId(), kNoProcess);
    EXPECT_EQ(threadsBar->Model().rowCount(), 0);
    EXPECT_NE(modulesBar->Generation(), modulesFill) << "the modules bar was not told";
    EXPECT_EQ(modulesBar->Model().rowCount(), 0) << "modules shown without a selected process";
    threadsBar->RunCommand(cmd::ID_REFRESH);
    modulesBar->RunCommand(cmd::ID_REFRESH);
    EXPECT_EQ(threadsBar->CurrentProcessId(), kNoProcess);
    EXPECT_EQ(modulesBar->Model().rowCount(), 0);
}

}  // namespace
