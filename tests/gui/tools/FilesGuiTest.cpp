// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Saving lists and viewers, the viewers in the context menus, and the program browser of Create
// Process, as the user meets them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMenu>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <thread>

#include "CreateProcessDialog.h"
#include "FullFolder.h"
#include "GuiUtil.h"
#include "ListCommands.h"
#include "ViewerMenu.h"
#include "ViewersDialog.h"
#include "tools/Viewers.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Answers the modal windows that come up, one after the other, until the handler says done.
class ModalAnswers {
public:
    explicit ModalAnswers(std::function<bool(QWidget*)> handler) : m_handler(std::move(handler))
    {
        QTimer::singleShot(50, [this] { Poll(); });
    }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal != m_last) {
            m_last = modal;
            if (m_handler(modal))
                return;
        }
        QTimer::singleShot(20, [this] { Poll(); });
    }

    std::function<bool(QWidget*)> m_handler;
    QWidget* m_last = nullptr;
};

}  // namespace

// File -> Save over an existing list on a full disk: the old list stays byte for byte and the
// message names the system's reason.
TEST(FilesGuiTest, SavingOverAListOnAFullDiskKeepsItAndSaysWhy)
{
    FullFolder folder;
    KES_NEED_FULL_FOLDER(folder);
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({"Process", "Path"});
    // Larger than the page the old list frees when it is cut.
    for (int i = 0; i < 200; ++i)
        model.appendRow({new QStandardItem(QStringLiteral("proc%1").arg(i)),
                         new QStandardItem(QStringLiteral("/usr/lib/some/where/proc%1").arg(i))});
    const std::string path = folder.File("Processes.txt");
    std::ofstream(path, std::ios::binary) << "Process\tPath\t\r\n-------------\r\nold\t/old\t\r\n";
    const std::string before = ReadBytes(path);
    ASSERT_TRUE(folder.Fill());

    QTableView view;
    view.setModel(&model);
    QString message;
    ModalAnswers answers([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->selectFile(QString::fromStdString(path));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return false;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr)
            return false;
        if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {  // "replace it?"
            yes->click();
            return false;
        }
        message = box->text();
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    EXPECT_FALSE(SaveListAsText(view, QStringLiteral("Processes")));
    EXPECT_EQ(message.toStdString(), "Cannot write " + path + ".\n\nNo space left on device");
    EXPECT_EQ(ReadBytes(path), before);

    QString error;
    EXPECT_FALSE(WriteListFile(model, QString::fromStdString(path), &error));
    EXPECT_EQ(error.toStdString(), "No space left on device");
    EXPECT_EQ(ReadBytes(path), before);
}

// A 10 MB line in the viewers file does not make building a context menu slow: the file is
// read once, not at every menu.
TEST(FilesGuiTest, AHugeViewersFileDoesNotSlowEveryContextMenu)
{
    const std::string path = GetViewersFilePath();
    ASSERT_EQ(path.rfind(qgetenv("XDG_CONFIG_HOME").toStdString(), 0), 0u) << path;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "[GENERAL]\nCOUNT=2\n[ITEM0]\nPATH=/usr/bin/gdb\nMENU=Debug\n"
                        << "CMDLINE=-p %PID% " << std::string(10 * 1024 * 1024, 'x')
                        << "\n[ITEM1]\nPATH=/usr/bin/top\n";
    QElapsedTimer timer;
    timer.start();
    {
        QMenu first;
        AppendViewerMenu(&first, 40000, 40100);
    }
    const qint64 firstMs = timer.restart();
    QStringList texts;
    for (int i = 0; i < 20; ++i) {
        QMenu menu;
        AppendViewerMenu(&menu, 40000, 40100);
        texts.clear();
        for (QAction* action : menu.actions())
            if (!action->isSeparator())
                texts << action->text();
    }
    const qint64 laterMs = timer.elapsed();
    EXPECT_EQ(texts, (QStringList{"Debug", "top"}));
    // Twenty menus from the list in memory take less than the one that read the file.
    EXPECT_LT(laterMs, std::max<qint64>(firstMs, 50)) << "first " << firstMs << " ms";
    fs::remove(path);
}

// The list in memory is kept between menus: edits in a cancelled dialog must not stay in it,
// and saved ones show at once.
TEST(FilesGuiTest, ConfiguringViewersKeepsTheListInStepWithTheFile)
{
    const std::string path = GetViewersFilePath();
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "[GENERAL]\nCOUNT=1\n[ITEM0]\nPATH=/usr/bin/gdb\nMENU=Debug\n";
    ASSERT_EQ(GetViewerList().Size(), 1u);
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        ModalAnswers answers([&](QWidget* modal) {
            auto* dialog = qobject_cast<CViewersDialog*>(modal);
            if (dialog == nullptr)
                return false;
            dialog->AddViewer();
            dialog->PathEdit()->setText(QStringLiteral("/usr/bin/top"));
            (accept ? dialog->OkButton() : dialog->CancelButton())->click();
            return true;
        });
        ConfigureViewers(nullptr);
        EXPECT_EQ(GetViewerList().Size(), accept ? 2u : 1u);
    }
    EXPECT_EQ(GetViewerList().entries[1].applicationPath, "/usr/bin/top");
    fs::remove(path);
}

namespace {

// What the program browser showed: its folder, the name box, its filters and the names listed
// under the first filter and under "All Files".
struct BrowserView {
    bool seen = false;
    QString folder;
    QString name;
    QStringList filters;
    QStringList programs;
    QStringList all;
};

QStringList ListedNames(QFileDialog& dialog)
{
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (list == nullptr || list->model() == nullptr)
        return {};
    // The folder is read in the background.
    for (int i = 0; i < 200 && list->model()->rowCount(list->rootIndex()) == 0; ++i)
        QTest::qWait(10);
    QTest::qWait(50);
    QStringList names;
    const QModelIndex root = list->rootIndex();
    for (int r = 0; r < list->model()->rowCount(root); ++r)
        names << list->model()->index(r, 0, root).data().toString();
    names.sort();
    return names;
}

BrowserView Browse(QAbstractButton& browse)
{
    BrowserView view;
    ModalAnswers answers([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr)
            return false;
        view.seen = true;
        view.folder = dialog->directory().absolutePath();
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            view.name = edit->text();
        view.filters = dialog->nameFilters();
        view.programs = ListedNames(*dialog);
        // The user picks "All Files" in the file type box.
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            QTest::keyClick(types, Qt::Key_Down);
        view.all = ListedNames(*dialog);
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        return true;
    });
    browse.click();
    return view;
}

}  // namespace

// "…" of Create Process and of the viewers dialog: the files the user may run (and folders),
// or all files, in the folder of the current text with its file name in the name box.
TEST(FilesGuiTest, BrowsingForAProgramOffersRunnableFilesFromTheTextsFolder)
{
    QTemporaryDir temporary;
    const QString folder = QFileInfo(temporary.path()).canonicalFilePath();
    auto make = [&](const char* name, QFileDevice::Permissions permissions) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(permissions);
    };
    const auto read = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    make("prog", read | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    make("tool.sh", read | QFileDevice::ExeOwner);
    make("notes.txt", read);
    make("lib.so", read);
    QDir(folder).mkdir(QStringLiteral("sub"));
    const QString current = folder + "/prog";

    CCreateProcessDialog create;
    create.Combo()->setEditText(current);
    ViewerList viewers;
    viewers.entries.push_back({current.toStdString(), "Prog", ""});
    CViewersDialog viewersDialog(viewers);
    ASSERT_EQ(viewersDialog.PathEdit()->text(), current);

    for (QAbstractButton* button : {static_cast<QAbstractButton*>(create.BrowseButton()),
                                    static_cast<QAbstractButton*>(viewersDialog.BrowseButton())}) {
        SCOPED_TRACE(button->window()->metaObject()->className());
        const BrowserView view = Browse(*button);
        ASSERT_TRUE(view.seen);
        EXPECT_EQ(view.folder.toStdString(), folder.toStdString());
        EXPECT_EQ(view.name.toStdString(), "prog");
        EXPECT_EQ(view.filters.join('|').toStdString(), "Programs (*)|All Files (*)");
        EXPECT_EQ(view.programs.join(' ').toStdString(), "prog sub tool.sh");
        EXPECT_EQ(view.all.join(' ').toStdString(), "lib.so notes.txt prog sub tool.sh");
    }
}

// Where the platform takes the text, it is placed and reported; off the GUI thread nothing is
// touched and false comes back.
TEST(FilesGuiTest, ClipboardWriteReportsWhatTheClipboardHolds)
{
    EXPECT_TRUE(SetClipboardText(QStringLiteral("Ω copied")));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Ω copied");
    EXPECT_TRUE(SetClipboardText(QString()));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasText());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "");
    bool fromWorker = true;
    std::thread worker([&] { fromWorker = SetClipboardText(QStringLiteral("worker")); });
    worker.join();
    EXPECT_FALSE(fromWorker);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "");
}
