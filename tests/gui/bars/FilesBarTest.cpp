// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the files bar: a child's open file and TCP listener, following the selected process
// by its identity, the caption with the reason of an unreadable list, the saved sort state.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QTableView>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "CommandRouter.h"
#include "FilesBar.h"
#include "Settings.h"
#include "SortToolkit.h"
#include "TestChild.h"
#include "bars/DetailColumns.h"
#include "sysinfo/linux/LinuxFileEnum.h"

namespace fs = std::filesystem;

namespace {

const std::string kFilesRoot = std::string(KES_TEST_DATA_DIR) + "/procfs-files";
constexpr ProcessKey kFixtureServer = {700, 5000};

// A shown main window holding a files bar; the process list's selection is `selected`.
struct FilesHost {
    QMainWindow window;
    CFilesBar* bar;
    ProcessKey selected;
    explicit FilesHost(CFileEnum& files)
    {
        bar = new CFilesBar(files, GetSettings(), &window);
        window.addDockWidget(Qt::BottomDockWidgetArea, bar);
        ListBarLinks links;
        links.selectedPid = [this] { return selected.pid; };
        links.selectedKey = [this] { return selected; };
        links.selectedPath = [] { return QStringLiteral("/usr/bin/server"); };
        bar->SetLinks(links);
        window.resize(900, 600);
        window.show();
        QCoreApplication::processEvents();
    }
};

QString Cell(CFilesBar& bar, int row, FileColumn column)
{
    return bar.Model().CellText(row, ColumnIndex(column));
}

// The row whose cell in column is text; -1 for none.
int RowWith(CFilesBar& bar, FileColumn column, const QString& text)
{
    for (int r = 0; r < bar.Model().rowCount(); ++r)
        if (Cell(bar, r, column) == text)
            return r;
    return -1;
}

// A file walk that is refused, as for another user's process.
class CUnreadableFiles final : public CFileEnum {
public:
    std::int32_t First(const ProcessKey&) override { return kNoFile; }
    std::int32_t Next() override { return kNoFile; }
    const OpenFileEntry& GetEntry() const override { return m_entry; }
    int LastError() const override { return EACCES; }

private:
    OpenFileEntry m_entry;
};

TEST(FilesBarTest, ShowsTheSelectedChildsOpenFileAndTcpListener)
{
    const fs::path dir = fs::temp_directory_path() / ("kes-filesbar-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A tab in the name: the cell shows it as a visible escape.
    const std::string file = (dir / "held\tnotes.txt").string();
    const std::string portFile = (dir / "port").string();
    {
        TestChild child({"--open-file", file, "--listen-tcp", portFile});
        int port = 0;
        std::ifstream(portFile) >> port;
        ASSERT_GT(port, 0);
        CLinuxFileEnum files;
        FilesHost host(files);
        CFilesBar& bar = *host.bar;
        host.selected = KeyOf(child.pid());

        // The push of a settled selection fills the bar.
        bar.OnProcessSelected(nullptr, 1, host.selected.pid);
        const int fileRow = RowWith(bar, FileColumn::ColFileTarget,
                                    QString::fromStdString(dir.string() + "/held\\tnotes.txt"));
        ASSERT_GE(fileRow, 0);
        EXPECT_EQ(Cell(bar, fileRow, FileColumn::ColFileType), "File");
        EXPECT_EQ(Cell(bar, fileRow, FileColumn::ColFilePosition), "5");
        EXPECT_TRUE(Cell(bar, fileRow, FileColumn::ColFileFlags).startsWith("O_RDWR|O_APPEND"));
        const int socketRow =
            RowWith(bar, FileColumn::ColFileLocal, QStringLiteral("127.0.0.1:%1").arg(port));
        ASSERT_GE(socketRow, 0);
        EXPECT_EQ(Cell(bar, socketRow, FileColumn::ColFileType), "Socket");
        EXPECT_EQ(Cell(bar, socketRow, FileColumn::ColFileProtocol), "TCP");
        EXPECT_EQ(Cell(bar, socketRow, FileColumn::ColFileSocketState), "LISTEN");
        EXPECT_EQ(bar.windowTitle(), QStringLiteral("Files [%1]").arg(bar.Model().rowCount()));
        EXPECT_EQ(bar.CurrentProcess(), host.selected);

        // The list shows what the view shows: the table holds those rows.
        EXPECT_EQ(bar.List()->model()->rowCount(), bar.Model().rowCount());

        // No selection: an empty list, pulled by Refresh.
        host.selected = {};
        bar.RunCommand(cmd::ID_REFRESH);
        EXPECT_EQ(bar.Model().rowCount(), 0);
        EXPECT_EQ(bar.windowTitle(), "Files [0]");

        // Kill does not reach the process list from here.
        CCmdUI ui;
        ASSERT_TRUE(bar.QueryCommand(cmd::ID_KILL, ui));
        EXPECT_FALSE(ui.Enabled());
    }
    fs::remove_all(dir);
}

TEST(FilesBarTest, AnotherIdentityListsNothing)
{
    CLinuxFileEnum files(kFilesRoot);
    FilesHost host(files);
    CFilesBar& bar = *host.bar;
    host.selected = kFixtureServer;
    bar.FillList(kFixtureServer.pid);
    EXPECT_EQ(bar.Model().rowCount(), 9);

    const struct {
        ProcessKey selected;
        ProcessId told;
    } cases[] = {
        // The id was handed to a newcomer: another start time.
        {{kFixtureServer.pid, kFixtureServer.startTime + 1}, kFixtureServer.pid},
        // Told of a process the list no longer has selected.
        {kFixtureServer, 701},
        {{}, kNoProcess},
    };
    for (const auto& c : cases) {
        host.selected = c.selected;
        bar.FillList(c.told);
        EXPECT_EQ(bar.Model().rowCount(), 0) << c.told;
        EXPECT_EQ(bar.windowTitle(), "Files [0]") << c.told;
    }
}

TEST(FilesBarTest, AnUnreadableProcessShowsTheReasonInTheCaption)
{
    CUnreadableFiles files;
    FilesHost host(files);
    host.selected = {4242, 17};
    host.bar->FillList(4242);
    EXPECT_EQ(host.bar->Model().rowCount(), 0);
    EXPECT_EQ(host.bar->LastError(), EACCES);
    EXPECT_EQ(host.bar->windowTitle(), "Files [0] - cannot read the open files: permission denied");
}

TEST(FilesBarTest, SortStateSurvivesTheBarUnderItsOwnNames)
{
    CLinuxFileEnum files(kFilesRoot);
    WriteSettingDword(QStringLiteral("ThreadsBar"), 77);
    {
        FilesHost host(files);
        host.selected = kFixtureServer;
        host.bar->FillList(kFixtureServer.pid);
        QHeaderView* header = host.bar->List()->horizontalHeader();
        emit header->sectionClicked(ColumnIndex(FileColumn::ColFileFd));
        emit header->sectionClicked(ColumnIndex(FileColumn::ColFileFd));
        EXPECT_EQ(host.bar->SortColumn(), ColumnIndex(FileColumn::ColFileFd));
    }
    std::uint32_t column = 99;
    std::uint32_t order = 99;
    ReadSettingDword(QStringLiteral("FilesBar"), column);
    ReadSettingDword(QStringLiteral("FilesBarORDER"), order);
    EXPECT_EQ(column, static_cast<std::uint32_t>(ColumnIndex(FileColumn::ColFileFd)));
    std::uint32_t threads = 0;
    ReadSettingDword(QStringLiteral("ThreadsBar"), threads);
    EXPECT_EQ(threads, 77u) << "the other bars' values are their own";
    {
        FilesHost host(files);
        EXPECT_EQ(host.bar->SortColumn(), ColumnIndex(FileColumn::ColFileFd));
        const int direction =
            host.bar->Model().GetSortDirection(ColumnIndex(FileColumn::ColFileFd), 0);
        EXPECT_EQ(order != 0 ? -1 : 1, direction);
        host.selected = kFixtureServer;
        host.bar->FillList(kFixtureServer.pid);
        // Descriptors sort as numbers: 10 after 7 going up.
        QStringList fds;
        for (int r = 0; r < host.bar->Model().rowCount(); ++r)
            fds.push_back(Cell(*host.bar, r, FileColumn::ColFileFd));
        QStringList expected = {"0", "1", "2", "3", "4", "5", "6", "7", "10"};
        if (direction < 0)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(fds, expected);
    }
}

}  // namespace
