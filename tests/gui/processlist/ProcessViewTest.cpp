// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the process view: sorting and its arrows, selection, columns, colours, tips, refresh.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QPaintEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <pwd.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>

#include "ColumnChooser.h"
#include "HeaderArrowPixels.h"
#include "ListCommands.h"
#include "ModulesBar.h"
#include "ProcessFilterEdit.h"
#include "ProcessView.h"
#include "Settings.h"
#include "SortToolkit.h"
#include "SystemIcons.h"
#include "TestPalettes.h"
#include "TestChild.h"
#include "ThreadsBar.h"
#include "res/MenuTables.h"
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

    void Add(int pid, const std::string& name, int threads, std::uint64_t start, int nice = 0,
             int ppid = 1, std::uint64_t rssPages = 0)
    {
        const fs::path dir = m_root / std::to_string(pid);
        fs::create_directories(dir);
        std::ofstream(dir / "stat")
            << pid << " (" << name << ") S " << ppid << " " << pid << " " << pid
            << " 0 -1 4194560 0 0 0 0 0 0 0 0 20 " << nice << " " << threads << " 0 " << start
            << " 0 " << rssPages << " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 17 0 0 0 0 0 0\n";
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
        WriteSettingDword(QStringLiteral("KesHiddenCols"), CProcessView::DefaultHiddenColumns());
        WriteSettingDword(QStringLiteral("KesTreeView"), 0);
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
        // Hidden columns take no width; the last shown one is stretched.
        int last = h->count() - 1;
        while (last > 0 && h->isSectionHidden(last))
            --last;
        for (int c = 0; c < last; ++c) {
            if (h->isSectionHidden(c))
                continue;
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

TEST_F(ProcessViewTest, MemorySortsBySizeAndTipsTheExactBytes)
{
    // Pages such that the texts sort otherwise than the sizes: "900.0 KiB" is more than
    // "1.2 MiB" as text.
    const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t kib900 = 900 * 1024 / page, mib12 = 1258291 / page + 1, small = 2;
    proc.Add(10, "alpha", 1, 100, 0, 1, kib900);
    proc.Add(20, "charlie", 4, 200, 0, 1, mib12);
    proc.Add(30, "bravo", 2, 300, 0, 1, small);
    view->InitialUpdate();
    const int memory = ColumnIndex(ProcessColumn::ColMemory);
    view->horizontalHeader()->sectionClicked(memory);  // descending first
    const V bySize = {QString::fromStdString(ByteSizeText(mib12 * page)),
                      QString::fromStdString(ByteSizeText(kib900 * page)),
                      QString::fromStdString(ByteSizeText(small * page))};
    EXPECT_EQ(Column(memory), bySize);
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColModule)), (V{"charlie", "alpha", "bravo"}));
    // A refresh sorts the same way.
    view->Refill();
    EXPECT_EQ(Column(memory), bySize);
    view->horizontalHeader()->sectionClicked(memory);
    EXPECT_EQ(Column(memory), (V{bySize[2], bySize[1], bySize[0]}));
    // The tip gives the exact bytes.
    const int row = RowOf(QStringLiteral("charlie"));
    EXPECT_EQ(view->Model().data(view->Model().index(row, memory), Qt::ToolTipRole).toString(),
              QString::fromStdString(ExactBytesText(mib12 * page)));
    EXPECT_EQ(
        view->Model()
            .data(view->Model().index(row, ColumnIndex(ProcessColumn::ColVirtual)), Qt::ToolTipRole)
            .toString(),
        QStringLiteral("0 bytes"));
    // The PID column sorts as numbers.
    view->horizontalHeader()->sectionClicked(ColumnIndex(ProcessColumn::ColPid));
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColPid)), (V{"30", "20", "10"}));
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
    const QColor stripe = QApplication::palette().color(QPalette::AlternateBase);
    const QColor tip = QApplication::palette().color(QPalette::ToolTipBase);
    auto bg = [&](int row) { return m.index(row, 0).data(Qt::BackgroundRole); };
    EXPECT_FALSE(bg(0).isValid());          // alpha: even row
    EXPECT_EQ(bg(1).value<QColor>(), tip);  // bravo: odd row, but windowed
    EXPECT_EQ(m.index(1, 0).data(Qt::ForegroundRole).value<QColor>(),
              QApplication::palette().color(QPalette::ToolTipText));
    EXPECT_FALSE(m.index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(bg(2).isValid());  // charlie: even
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

// Under a dark palette every row the user sees stays legible: the text of an even row, of a
// striped odd row and of a process with a window stands out from its background (WCAG AA).
TEST_F(ProcessViewTest, RowsStayLegibleUnderADarkPalette)
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(DarkFusionPalette());
    proc.Add(40, "delta", 1, 400);
    windows.owners = {30};  // bravo has a window
    view->InitialUpdate();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QApplication::processEvents();
    view->clearSelection();
    view->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    QApplication::processEvents();
    ASSERT_EQ(Column(ColumnIndex(ProcessColumn::ColModule)),
              (V{"alpha", "bravo", "charlie", "delta"}));
    const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    // The most frequent pixel of a cell is its background.
    auto background = [&](const QRect& cell) {
        std::map<QRgb, int> counts;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                ++counts[shot.pixel(x, y)];
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    };
    const int column = ColumnIndex(ProcessColumn::ColThreadsCount);
    for (const auto& [row, what] : std::vector<std::pair<int, const char*>>{
             {0, "even row"}, {1, "windowed row"}, {3, "odd row"}}) {
        const QRect r = view->visualRect(view->Model().index(row, column));
        ASSERT_FALSE(r.isEmpty()) << what;
        const QRect cell(QPoint(int(r.left() * ratio), int(r.top() * ratio)),
                         QPoint(int(r.right() * ratio), int(r.bottom() * ratio)));
        const QRgb ground = background(cell.adjusted(1, 1, -1, -1));
        EXPECT_GE(MaxContrast(shot, cell.adjusted(1, 1, -1, -1), ground), 4.5) << what;
        if (row == 3) {  // the stripe differs from the plain base
            EXPECT_NE(
                ground,
                background(view->visualRect(view->Model().index(2, column)).adjusted(1, 1, -1, -1)))
                << what;
        }
    }
    view->hide();
    QApplication::setPalette(before);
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
    // Wide enough for every column, so the last one has room to fill.
    view->resize(2400, 400);
    view->InitialUpdate();
    view->show();
    const int last = ColumnIndex(ProcessColumn::ProcessColumnCount) - 1;
    QHeaderView* h = view->horizontalHeader();
    const int width = view->viewport()->width();
    int sum = 0;
    for (int c = 0; c < h->count(); ++c)
        sum += h->sectionSize(c);
    EXPECT_EQ(sum, width);  // the last column fills the rest
    // A last column of width 0 is skipped: the one before it is widened.
    h->resizeSection(last, 0);
    StretchLastColumn(view.get(), width + 300);
    int sum2 = 0;
    for (int c = 0; c < h->count(); ++c)
        sum2 += h->sectionSize(c);
    EXPECT_EQ(sum2, width + 300);
    EXPECT_EQ(h->sectionSize(last), 0);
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

// The column chooser, the filter, the tree and the extended selection.

// The columns the header shows, in its order.
std::vector<int> ShownColumns(const QHeaderView& h)
{
    std::vector<int> out;
    for (int v = 0; v < h.count(); ++v)
        if (!h.isSectionHidden(h.logicalIndex(v)))
            out.push_back(h.logicalIndex(v));
    return out;
}

QAction* ColumnAction(QMenu& menu, int column)
{
    for (QAction* a : menu.actions())
        if (a->data().toInt() == column)
            return a;
    return nullptr;
}

TEST_F(ProcessViewTest, ColumnChooserShowsHidesAndSurvivesARestart)
{
    view->show();
    view->InitialUpdate();
    QHeaderView* h = view->horizontalHeader();
    const int pid = ColumnIndex(ProcessColumn::ColPid);
    const int cpu = ColumnIndex(ProcessColumn::ColCpu);
    const int path = ColumnIndex(ProcessColumn::ColPath);
    // The default: the classic eight and the PID.
    std::vector<int> classicAndPid(kClassicProcessColumnCount + 1);
    std::iota(classicAndPid.begin(), classicAndPid.end(), 0);
    EXPECT_EQ(ShownColumns(*h), classicAndPid);
    EXPECT_EQ(VisibleListColumns(*view), classicAndPid);

    // The menu lists every column, checked while shown.
    std::unique_ptr<QMenu> menu(view->BuildColumnMenu());
    ASSERT_EQ(menu->actions().size(), ColumnIndex(ProcessColumn::ProcessColumnCount));
    for (QAction* a : menu->actions())
        EXPECT_EQ(a->isChecked(), !h->isSectionHidden(a->data().toInt())) << a->data().toInt();
    EXPECT_EQ(ColumnAction(*menu, path)->text(), QStringLiteral("Path"));
    ColumnAction(*menu, cpu)->trigger();
    ColumnAction(*menu, path)->trigger();
    EXPECT_FALSE(h->isSectionHidden(cpu));
    EXPECT_GT(h->sectionSize(cpu), 0);
    EXPECT_TRUE(h->isSectionHidden(path));
    // Fitting and stretching leave the hidden column out: the shown ones fill the width.
    int sum = 0;
    for (int c = 0; c < h->count(); ++c)
        sum += h->sectionSize(c);
    EXPECT_EQ(sum, view->viewport()->width());
    // What the header shows: no section of the hidden column on the screen, the shown one there.
    EXPECT_EQ(h->sectionSize(path), 0);
    EXPECT_GE(h->sectionViewportPosition(cpu), 0);
    EXPECT_EQ(h->logicalIndexAt(h->sectionViewportPosition(ColumnIndex(ProcessColumn::ColModule)) +
                                h->sectionSize(ColumnIndex(ProcessColumn::ColModule)) + 1),
              ColumnIndex(ProcessColumn::ColParentProcess));

    // Save and Copy hold what the user sees.
    SelectRow(RowOf("bravo"));
    const QByteArray saved = ListExportBytes(view->Model(), VisibleListColumns(*view));
    const QList<QByteArray> lines = saved.split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0].count('\t'), static_cast<qsizetype>(VisibleListColumns(*view).size()));
    EXPECT_FALSE(saved.contains("/usr/bin/bravo"));
    const QString copied = ListCopyText(*view, view->mapToGlobal(QPoint(-50, -50)));
    const QStringList cells = copied.split(QLatin1Char('\t'));
    EXPECT_EQ(cells.front(), QStringLiteral("bravo"));
    EXPECT_EQ(cells[static_cast<qsizetype>(pid) - 1], QStringLiteral("30"));  // path left out
    EXPECT_FALSE(copied.contains(QStringLiteral("/usr/bin")));

    menu.reset();  // a child of the view
    view.reset();  // saves
    view = std::make_unique<CProcessView>(*enumerator, GetModuleEnum(), GetSettings());
    view->InitialUpdate();
    h = view->horizontalHeader();
    EXPECT_FALSE(h->isSectionHidden(cpu));
    EXPECT_TRUE(h->isSectionHidden(path));
    EXPECT_FALSE(h->isSectionHidden(pid));

    // The last shown column cannot be hidden.
    SetHiddenColumns(*view, ~(ColumnMask{1} << pid));
    EXPECT_EQ(ShownColumns(*h), std::vector<int>{pid});
    menu.reset(view->BuildColumnMenu());
    EXPECT_FALSE(ColumnAction(*menu, pid)->isEnabled());
    ColumnAction(*menu, pid)->trigger();
    EXPECT_FALSE(h->isSectionHidden(pid));
    EXPECT_FALSE(SetColumnShown(*view, pid, false));
    // A mask hiding everything shows everything.
    SetHiddenColumns(*view, ~ColumnMask{0});
    EXPECT_EQ(h->hiddenSectionCount(), 0);
}

TEST_F(ProcessViewTest, AStoredSortStateWithoutHiddenColumnsGivesTheDefault)
{
    FlushSettings();
    static QTemporaryDir fresh;  // outlives the test: the store stays there for later ones
    ASSERT_TRUE(fresh.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, fresh.path());
    ReopenSettingsStore();
    WriteSettingDword(QStringLiteral("KesSortCol"), ColumnIndex(ProcessColumn::ColThreadsCount));
    WriteSettingDword(QStringLiteral("KesSortOrder"), -1);
    view = std::make_unique<CProcessView>(*enumerator, GetModuleEnum(), GetSettings());
    view->InitialUpdate();
    EXPECT_EQ(HiddenColumns(*view), CProcessView::DefaultHiddenColumns());
    EXPECT_FALSE(view->TreeView());
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColThreadsCount)), (V{"4", "2", "1"}));
}

TEST_F(ProcessViewTest, FilterAsYouTypeCountsAndEscClears)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    view->setParent(&window);
    auto* edit = new CProcessFilterEdit(*view, &window);
    layout->addWidget(edit);
    layout->addWidget(view.get());
    window.resize(900, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->InitialUpdate();
    QApplication::processEvents();
    EXPECT_EQ(view->CountText(), QStringLiteral("3 processes"));
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Filter (Ctrl+L)"));

    // Ctrl+L (the Filter command) and "/" in the list give the field the focus.
    view->setFocus();
    view->RunCommand(cmd::ID_FILTER);
    EXPECT_TRUE(edit->hasFocus());
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Slash);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(edit->text().isEmpty());

    QTest::keyClicks(edit, QStringLiteral("BRA"));
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColModule)), (V{"bravo"}));
    EXPECT_EQ(view->CountText(), QStringLiteral("1 of 3 processes"));
    // Each searched cell: the path, the PID.
    struct Case {
        const char* text;
        V rows;
    };
    for (const Case& c :
         {Case{"usr/bin/ch", {"charlie"}}, Case{"20", {"charlie"}},
          Case{"a", {"alpha", "bravo", "charlie"}}, Case{"zzz", {}}, Case{"normal", {}}}) {
        edit->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColModule)), c.rows) << c.text;
    }
    EXPECT_EQ(view->CountText(), QStringLiteral("0 of 3 processes"));
    // A refresh keeps filtering.
    proc.Add(40, "normalizer", 1, 400);
    view->Refill();
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColModule)), (V{"normalizer"}));
    EXPECT_EQ(view->CountText(), QStringLiteral("1 of 4 processes"));

    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(view->Model().rowCount(), 4);
    EXPECT_EQ(view->CountText(), QStringLiteral("4 processes"));
    view->setParent(nullptr);
}

// Command lines cost a file per process: the snapshots read them only while the column shows
// or a filter (which matches them) is set, and a filter typed over a list without them reads
// them at once.
TEST_F(ProcessViewTest, CommandLinesAreReadWhileTheirColumnShowsOrAFilterIsSet)
{
    for (const int pid : {10, 20, 30})
        std::ofstream(fs::path(proc.Root()) / std::to_string(pid) / "cmdline")
            << "/usr/bin/x" << '\0' << "--opt-" << pid << '\0';
    view->show();
    view->InitialUpdate();
    const int commandLine = ColumnIndex(ProcessColumn::ColCommandLine);
    QHeaderView* h = view->horizontalHeader();
    const auto cell = [&](const char* name) {
        return view->Model().CellText(RowOf(QString::fromLatin1(name)), commandLine);
    };
    ASSERT_TRUE(h->isSectionHidden(commandLine));
    EXPECT_FALSE(view->CommandLinesRead());
    EXPECT_EQ(cell("bravo"), QString());

    // A filter that only a command line holds finds its process at once.
    view->SetFilterText(QStringLiteral("opt-30"));
    EXPECT_TRUE(view->CommandLinesRead());
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColModule)), (V{"bravo"}));
    EXPECT_EQ(cell("bravo"), QStringLiteral("/usr/bin/x --opt-30"));
    view->Refill();
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColModule)), (V{"bravo"}));
    // Without the filter the next refresh reads none.
    view->SetFilterText(QString());
    view->Refill();
    EXPECT_FALSE(view->CommandLinesRead());
    EXPECT_EQ(cell("bravo"), QString());

    // The column shown from the chooser: read at once and from then on.
    std::unique_ptr<QMenu> menu(view->BuildColumnMenu());
    ColumnAction(*menu, commandLine)->trigger();
    ASSERT_FALSE(h->isSectionHidden(commandLine));
    EXPECT_TRUE(view->CommandLinesRead());
    EXPECT_EQ(cell("alpha"), QStringLiteral("/usr/bin/x --opt-10"));
    view->Refill();
    EXPECT_EQ(cell("charlie"), QStringLiteral("/usr/bin/x --opt-20"));
    EXPECT_GT(h->sectionSize(commandLine), 0);
    ColumnAction(*menu, commandLine)->trigger();
    view->Refill();
    EXPECT_FALSE(view->CommandLinesRead());
}

// The user costs a look at each process's folder: read only while the column shows or a filter
// (which matches it) is set; a filter typed over a list without users reads them at once.
TEST_F(ProcessViewTest, UsersAreReadWhileTheirColumnShowsOrAFilterIsSet)
{
    struct stat sb;
    ASSERT_EQ(::stat((proc.Root() + "/20").c_str(), &sb), 0);
    const passwd* pw = ::getpwuid(sb.st_uid);
    const QString owner = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(sb.st_uid);
    view->show();
    view->InitialUpdate();
    const int user = ColumnIndex(ProcessColumn::ColUser);
    QHeaderView* h = view->horizontalHeader();
    const auto cell = [&](const char* name) {
        return view->Model().CellText(RowOf(QString::fromLatin1(name)), user);
    };
    ASSERT_TRUE(h->isSectionHidden(user));
    EXPECT_FALSE(view->UsersRead());
    EXPECT_EQ(cell("bravo"), QString());

    // A filter that only the users hold finds every process at once.
    for (const char* name : {"alpha", "bravo", "charlie"})
        if (QString::fromLatin1(name).contains(owner, Qt::CaseInsensitive))
            GTEST_SKIP() << "the owner's name is in a process name";
    view->SetFilterText(owner);
    EXPECT_TRUE(view->UsersRead());
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColModule)), (V{"alpha", "bravo", "charlie"}));
    EXPECT_EQ(cell("bravo"), owner);
    view->SetFilterText(QString());
    view->Refill();
    EXPECT_FALSE(view->UsersRead());
    EXPECT_EQ(cell("bravo"), QString());

    // The column shown from the chooser: read at once and from then on.
    std::unique_ptr<QMenu> menu(view->BuildColumnMenu());
    ColumnAction(*menu, user)->trigger();
    ASSERT_FALSE(h->isSectionHidden(user));
    EXPECT_TRUE(view->UsersRead());
    EXPECT_EQ(cell("alpha"), owner);
    view->Refill();
    EXPECT_EQ(cell("charlie"), owner);
    ColumnAction(*menu, user)->trigger();
    view->Refill();
    EXPECT_FALSE(view->UsersRead());
}

// What the list's viewport paints.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* w) { w->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// A refresh repaints the cells that changed, not the whole list.
TEST_F(ProcessViewTest, ARefreshRepaintsOnlyTheChangedCells)
{
    view->show();
    view->InitialUpdate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->Refill();
    QTest::qWait(100);  // the first paints are through
    PaintRecorder recorder(view->viewport());
    // Nothing changed: nothing is painted.
    view->Refill();
    QApplication::processEvents();
    EXPECT_TRUE(recorder.painted.isEmpty()) << recorder.painted.boundingRect().height();
    // One process's thread count changed: its cell, no more.
    proc.Add(30, "bravo", 7, 300);
    view->Refill();
    QApplication::processEvents();
    const QModelIndex cell =
        view->Model().index(RowOf("bravo"), ColumnIndex(ProcessColumn::ColThreadsCount));
    EXPECT_EQ(view->Model().data(cell, Qt::DisplayRole).toString(), QStringLiteral("7"));
    EXPECT_EQ(recorder.painted.boundingRect(), view->visualRect(cell));
    // Its threads and both priorities: the run of three cells, not the rest of the list.
    recorder.painted = QRegion();
    proc.Add(30, "bravo", 8, 300, 10);
    view->Refill();
    QApplication::processEvents();
    const int row = RowOf("bravo");
    const QRect run =
        view->visualRect(view->Model().index(row, ColumnIndex(ProcessColumn::ColThreadsCount)))
            .united(view->visualRect(
                view->Model().index(row, ColumnIndex(ProcessColumn::ColThreadBasePriority))));
    EXPECT_EQ(recorder.painted.boundingRect(), run);
}

TEST_F(ProcessViewTest, SelectionWaitsWhileTheFilterHidesItsProcess)
{
    view->InitialUpdate();
    QApplication::processEvents();
    SelectRow(RowOf("bravo"));
    QTest::qWait(CProcessView::kSelectionSettleMs + 50);
    QSignalSpy told(view.get(), &CProcessView::ProcessSelected);

    view->SetFilterText(QStringLiteral("alp"));
    // Nothing is selected while the selected process is not shown; the bars hear "none".
    EXPECT_EQ(view->GetSelectedPid(), kNoProcess);
    EXPECT_TRUE(view->GetSelectedKeys().empty());
    EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty());
    EXPECT_FALSE(Enabled(cmd::ID_KILL));
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.at(0).at(0).toUInt(), kNoProcess);
    view->Refill();  // a refresh while it waits changes nothing
    EXPECT_EQ(view->GetSelectedPid(), kNoProcess);

    view->SetFilterText(QString());
    EXPECT_EQ(view->GetSelectedPid(), 30u);
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
    ASSERT_TRUE(told.wait(1000));
    EXPECT_EQ(told.last().at(0).toUInt(), 30u);

    // A selection of the user's own while the process waits replaces it.
    view->SetFilterText(QStringLiteral("alp"));
    SelectRow(RowOf("alpha"));
    view->SetFilterText(QString());
    EXPECT_EQ(view->GetSelectedPid(), 10u);
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);

    // A waiting process that ends is forgotten.
    SelectRow(RowOf("bravo"));
    view->SetFilterText(QStringLiteral("alp"));
    proc.Remove(30);
    view->Refill();
    view->SetFilterText(QString());
    EXPECT_EQ(view->GetSelectedPid(), kNoProcess);
    EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty());
}

// A filter that matches nothing empties the list without the list of processes being empty: a
// process that then comes to match is not selected for the user, and the waiting selection
// comes back when the filter goes.
TEST_F(ProcessViewTest, AProcessThatComesToMatchAnEmptyFilterIsNotSelected)
{
    view->InitialUpdate();
    QApplication::processEvents();
    SelectRow(RowOf("bravo"));
    QTest::qWait(CProcessView::kSelectionSettleMs + 50);

    view->SetFilterText(QStringLiteral("delta"));
    ASSERT_EQ(view->Model().rowCount(), 0);
    proc.Add(40, "delta", 1, 400);
    view->Refill();
    QApplication::processEvents();
    ASSERT_EQ(view->Model().rowCount(), 1);
    EXPECT_EQ(view->GetSelectedPid(), kNoProcess);
    EXPECT_TRUE(view->GetSelectedKeys().empty());
    EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty());
    EXPECT_FALSE(Enabled(cmd::ID_KILL));

    view->SetFilterText(QString());
    EXPECT_EQ(view->GetSelectedPid(), 30u);
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);

    // Nothing selected, the filter empties the list, a matching process comes: still nothing.
    view->selectionModel()->clear();
    view->SetFilterText(QStringLiteral("echo"));
    proc.Add(50, "echo", 1, 500);
    view->Refill();
    QApplication::processEvents();
    ASSERT_EQ(view->Model().rowCount(), 1);
    EXPECT_EQ(view->GetSelectedPid(), kNoProcess);
    EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty());
}

TEST_F(ProcessViewTest, ExtendedSelectionKeysCurrentFirstAndKeptByProcess)
{
    view->show();
    view->InitialUpdate();
    QApplication::processEvents();
    // The start-up's two rows stand for the current process alone.
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 2);
    ASSERT_EQ(view->GetSelectedKeys().size(), 1u);
    EXPECT_EQ(view->GetSelectedKeys()[0].pid, 20u);
    // The next refresh keeps the current one alone.
    view->Refill();
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view->GetSelectedPid(), 20u);

    // Ctrl+click adds, Shift+click extends.
    auto click = [&](const QString& name, Qt::KeyboardModifiers mods) {
        const QRect r = view->visualRect(view->Model().index(RowOf(name), 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, r.center());
    };
    click(QStringLiteral("alpha"), Qt::NoModifier);
    click(QStringLiteral("charlie"), Qt::ControlModifier);
    auto pids = [&] {
        std::vector<ProcessId> out;
        for (const ProcessKey& k : view->GetSelectedKeys())
            out.push_back(k.pid);
        return out;
    };
    EXPECT_EQ(pids(), (std::vector<ProcessId>{20, 10}));
    EXPECT_EQ(view->GetSelectedPid(), 20u);
    click(QStringLiteral("alpha"), Qt::ShiftModifier);
    EXPECT_EQ(pids(), (std::vector<ProcessId>{10, 30, 20}));  // the others in display order

    // A refresh keeps every selected process, and a new one among them stays unselected.
    click(QStringLiteral("alpha"), Qt::NoModifier);
    click(QStringLiteral("bravo"), Qt::ShiftModifier);
    EXPECT_EQ(pids(), (std::vector<ProcessId>{30, 10}));
    proc.Add(15, "baker", 1, 150);  // sorts between alpha and bravo
    view->Refill();
    EXPECT_EQ(Column(ColumnIndex(ProcessColumn::ColModule)),
              (V{"alpha", "baker", "bravo", "charlie"}));
    EXPECT_EQ(pids(), (std::vector<ProcessId>{30, 10}));
    EXPECT_FALSE(view->selectionModel()->isRowSelected(RowOf("baker"), {}));

    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->GetSelectedKeys().size(), 4u);
    EXPECT_EQ(view->GetSelectedPid(), 30u);
}

TEST_F(ProcessViewTest, TreeShowsChildrenUnderParentsSortedAndFolded)
{
    // alpha(10) has bravo(30) and charlie(20), charlie has delta(40); echo's parent is not
    // listed, and foxtrot's parent id belongs to a process that started after it (reused).
    proc.Add(20, "charlie", 4, 200, 0, 10);
    proc.Add(30, "bravo", 2, 300, 0, 10);
    proc.Add(40, "delta", 1, 400, 0, 20);
    proc.Add(50, "echo", 1, 500, 0, 99);
    proc.Add(60, "foxtrot", 1, 100, 0, 40);
    view->resize(900, 400);
    view->show();
    view->InitialUpdate();
    view->RunCommand(cmd::ID_TREE_VIEW);
    ASSERT_TRUE(view->TreeView());
    CCmdUI ui;
    ASSERT_TRUE(view->QueryCommand(cmd::ID_TREE_VIEW, ui));
    EXPECT_EQ(ui.Check(), 1);
    const int module = ColumnIndex(ProcessColumn::ColModule);
    auto depths = [&] {
        std::vector<int> out;
        for (int r = 0; r < view->Model().rowCount(); ++r)
            out.push_back(view->Model().RowAt(r).record.depth);
        return out;
    };
    EXPECT_EQ(Column(module), (V{"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"}));
    EXPECT_EQ(depths(), (std::vector<int>{0, 1, 1, 2, 0, 0}));
    // Sorting sorts siblings.
    view->horizontalHeader()->sectionClicked(module);
    EXPECT_EQ(Column(module), (V{"foxtrot", "echo", "alpha", "charlie", "delta", "bravo"}));
    view->horizontalHeader()->sectionClicked(module);

    // The arrow: drawn beside a parent, not beside a leaf; the content moves right by depth.
    view->selectionModel()->clear();
    QApplication::processEvents();
    const QImage shot = view->viewport()->grab().toImage();
    auto darkIn = [&](int row, int depth) {
        const QRect box = TreeArrowRect(view->visualRect(view->Model().index(row, module)), depth);
        int dark = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                dark += qGray(shot.pixel(x * shot.width() / view->viewport()->width(),
                                         y * shot.height() / view->viewport()->height())) < 100;
        return dark;
    };
    EXPECT_GT(darkIn(RowOf("alpha"), 0), 4);
    EXPECT_EQ(darkIn(RowOf("bravo"), 1), 0);
    EXPECT_GT(darkIn(RowOf("charlie"), 1), 4);
    EXPECT_EQ(view->Model().index(RowOf("delta"), module).data(kCellIndentRole).toInt(),
              3 * kTreeIndentPx);
    EXPECT_EQ(view->Model().index(RowOf("delta"), 1).data(kCellIndentRole).toInt(), 0);

    // A click on charlie's arrow folds it; the fold survives refreshes; Right unfolds it.
    const QRect charlieCell = view->visualRect(view->Model().index(RowOf("charlie"), module));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      TreeArrowRect(charlieCell, 1).center());
    EXPECT_EQ(Column(module), (V{"alpha", "bravo", "charlie", "echo", "foxtrot"}));
    proc.Add(41, "delta2", 1, 410, 0, 20);
    view->Refill();
    view->Refill();
    EXPECT_EQ(Column(module), (V{"alpha", "bravo", "charlie", "echo", "foxtrot"}));
    SelectRow(RowOf("charlie"));
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(Column(module),
              (V{"alpha", "bravo", "charlie", "delta", "delta2", "echo", "foxtrot"}));
    // Left folds it again, and Left on a folded row goes to the parent.
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->Model().rowCount(), 5);
    EXPECT_EQ(view->GetSelectedPid(), 20u);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->GetSelectedPid(), 10u);

    // A selected row folded away waits like a filtered one.
    QTest::keyClick(view.get(), Qt::Key_Left);  // folds alpha
    EXPECT_EQ(Column(module), (V{"alpha", "echo", "foxtrot"}));
    QTest::keyClick(view.get(), Qt::Key_Right);
    SelectRow(RowOf("bravo"));
    view->SetRowCollapsed(RowOf("alpha"), true);
    EXPECT_EQ(view->GetSelectedPid(), kNoProcess);
    view->SetRowCollapsed(RowOf("alpha"), false);
    EXPECT_EQ(view->GetSelectedPid(), 30u);

    // With a filter the matches show with their ancestors, unfolded.
    view->SetRowCollapsed(RowOf("charlie"), true);
    view->SetFilterText(QStringLiteral("delta2"));
    EXPECT_EQ(Column(module), (V{"alpha", "charlie", "delta2"}));
    EXPECT_EQ(view->CountText(), QStringLiteral("1 of 7 processes"));
    EXPECT_EQ(view->Model().index(0, module).data(CProcessModel::kTreeArrowRole).toInt(),
              static_cast<int>(CProcessModel::TreeArrow::None));
    EXPECT_FALSE(view->SetRowCollapsed(0, true));
    view->SetFilterText(QString());
    EXPECT_EQ(Column(module), (V{"alpha", "bravo", "charlie", "echo", "foxtrot"}));

    // The toggle is saved; flat again shows every row in sort order.
    view.reset();
    view = std::make_unique<CProcessView>(*enumerator, GetModuleEnum(), GetSettings());
    view->InitialUpdate();
    EXPECT_TRUE(view->TreeView());
    view->RunCommand(cmd::ID_TREE_VIEW);
    EXPECT_EQ(Column(module),
              (V{"alpha", "bravo", "charlie", "delta", "delta2", "echo", "foxtrot"}));
    EXPECT_EQ(depths(), (std::vector<int>(7, 0)));
}

TEST(ProcessViewMenus, TreeViewAndFilterHaveTheirItemsAndShortcut)
{
    const Menu* menu = FindMenu(128);
    ASSERT_NE(menu, nullptr);
    auto has = [&](const char* popup, cmd::Id id) {
        for (const MenuItem& p : menu->popups)
            if (std::string(p.text) == popup)
                for (const MenuItem& item : p.items)
                    if (item.id == id)
                        return true;
        return false;
    };
    EXPECT_TRUE(has("&View", cmd::ID_TREE_VIEW));
    EXPECT_TRUE(has("&Edit", cmd::ID_FILTER));
    bool ctrlL = false;
    for (const Accelerator& a : MainAccelerators())
        ctrlL = ctrlL || (std::string(a.keys) == "Ctrl+L" && a.id == cmd::ID_FILTER);
    EXPECT_TRUE(ctrlL);
    EXPECT_EQ(TipOf(LoadString(cmd::ID_TREE_VIEW)), "Tree View");
    EXPECT_FALSE(PromptOf(LoadString(cmd::ID_FILTER)).empty());
}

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
// The start-up takes the first snapshot while the window is built; the first fill shows that
// one, the next refresh a fresh one.
TEST(ProcessViewStartup, FirstFillShowsTheSnapshotTakenAhead)
{
    FakeProc proc;
    FakeWindows windows;
    proc.Add(10, "early", 1, 100);
    CLinuxProcessEnum processes(proc.Root(), {}, windows);
    CProcessView::StartFirstSnapshot(processes);
    CProcessView::FinishFirstSnapshot();
    proc.Add(11, "late", 1, 101);
    CProcessView view(processes, GetModuleEnum(), GetSettings());
    view.InitialUpdate();
    ASSERT_EQ(view.Model().rowCount(), 1);
    EXPECT_EQ(view.Model().RowAt(0).key.a, 10u);
    view.Refill();
    EXPECT_EQ(view.Model().rowCount(), 2);
    // Taken once: another view fills from a snapshot of its own.
    proc.Add(12, "later", 1, 102);
    CProcessView second(processes, GetModuleEnum(), GetSettings());
    second.InitialUpdate();
    EXPECT_EQ(second.Model().rowCount(), 3);
}

// What waits for the list to show (the package index) is told once, after the first paint with
// rows.
TEST(ProcessViewStartup, FirstRowsPaintedIsToldOnceAfterThePaint)
{
    FakeProc proc;
    FakeWindows windows;
    proc.Add(10, "shown", 1, 100);
    CLinuxProcessEnum processes(proc.Root(), {}, windows);
    CProcessView view(processes, GetModuleEnum(), GetSettings());
    QSignalSpy painted(&view, &CProcessView::FirstRowsPainted);
    view.resize(400, 200);
    view.InitialUpdate();
    QCoreApplication::processEvents();
    EXPECT_EQ(painted.count(), 0) << "not shown yet";
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return painted.count() > 0; }));
    view.viewport()->repaint();
    view.Refill();
    QCoreApplication::processEvents();
    EXPECT_EQ(painted.count(), 1);
}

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
