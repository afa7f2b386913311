// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The main window on Windows: its system menu's Modules and Threads items and their commands, and
// the desktop services' Win32 backends (lock keys, file icons, the file menu's own items).
#include <gtest/gtest.h>

#include <windows.h>
// windows.h maps LoadString to the system's LoadStringW; the string table's is meant here.
#undef LoadString

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "FileMenu.h"
#include "FileProperties.h"
#include "KesDoc.h"
#include "LockKeys.h"
#include "MainFrame.h"
#include "ModulesBar.h"
#include "Settings.h"
#include "SystemIcons.h"
#include "ThreadsBar.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"

int qInitResources_kestrum();

namespace {

class NoApplication : public CCommandTarget {
public:
    bool QueryCommand(cmd::Id, CCmdUI&) override { return false; }
    void RunCommand(cmd::Id) override {}
};

struct MenuEntry {
    UINT id = 0;
    bool separator = false;
    std::wstring text;
};

std::vector<MenuEntry> Entries(HMENU menu)
{
    std::vector<MenuEntry> out;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID;
        ::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        MenuEntry e;
        e.id = info.wID;
        e.separator = (info.fType & MFT_SEPARATOR) != 0;
        wchar_t text[128] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        e.text = text;
        out.push_back(e);
    }
    return out;
}

struct MainFrameWindows : ::testing::Test {
    CKesDoc document;
    NoApplication application;
    std::unique_ptr<CMainFrame> frame;

    void SetUp() override
    {
        qInitResources_kestrum();
        FlushSettings();
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarvelsoft"),
                  QStringLiteral("Kestrum"))
            .remove(QStringLiteral("BarState"));
        frame = std::make_unique<CMainFrame>(document, application);
        frame->resize(1000, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        QApplication::processEvents();
    }
    HWND Window() const { return reinterpret_cast<HWND>(frame->winId()); }
    QWidget* Bar(const char* className) const
    {
        for (QWidget* w : frame->findChildren<QWidget*>())
            if (w->inherits(className))
                return w;
        return nullptr;
    }
};

// Modules and then Threads stand before the first separator: after Maximize, before the
// separator above Close, with the View menu's texts.
TEST_F(MainFrameWindows, SystemMenuHoldsModulesAndThreadsBeforeTheFirstSeparator)
{
    const HMENU menu = ::GetSystemMenu(Window(), FALSE);
    ASSERT_NE(menu, nullptr);
    const std::vector<MenuEntry> entries = Entries(menu);
    std::size_t separator = entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].separator) {
            separator = i;
            break;
        }
    }
    ASSERT_GE(separator, 3u);
    ASSERT_LT(separator, entries.size());
    EXPECT_EQ(entries[separator - 2].id, cmd::ID_VIEW_MODULES);
    EXPECT_EQ(entries[separator - 1].id, cmd::ID_VIEW_THREADS);
    EXPECT_EQ(entries[separator - 3].id, static_cast<UINT>(SC_MAXIMIZE));
    const std::wstring modules =
        frame->Router().Action(cmd::ID_VIEW_MODULES)->text().toStdWString();
    const std::wstring threads =
        frame->Router().Action(cmd::ID_VIEW_THREADS)->text().toStdWString();
    EXPECT_EQ(entries[separator - 2].text, modules);
    EXPECT_EQ(entries[separator - 1].text, threads);
    EXPECT_EQ(entries[separator + 1].id, static_cast<UINT>(SC_CLOSE));
    // Each item once: the frame adds them at its creation only.
    int count = 0;
    for (const MenuEntry& e : entries)
        count += e.id == cmd::ID_VIEW_MODULES ? 1 : 0;
    EXPECT_EQ(count, 1);
}

// The system command of an item toggles its bar as the View menu does; only its exact value
// does: with the low four bits cleared (as the system reads its own commands) it is none of ours.
TEST_F(MainFrameWindows, SystemCommandsToggleTheBars)
{
    QWidget* modules = Bar("CModulesBar");
    QWidget* threads = Bar("CThreadsBar");
    ASSERT_NE(modules, nullptr);
    ASSERT_NE(threads, nullptr);
    ASSERT_TRUE(modules->isVisible());
    ASSERT_TRUE(threads->isVisible());

    ::SendMessageW(Window(), WM_SYSCOMMAND, cmd::ID_VIEW_MODULES, 0);
    QApplication::processEvents();
    EXPECT_FALSE(modules->isVisible());
    EXPECT_TRUE(threads->isVisible());
    ::SendMessageW(Window(), WM_SYSCOMMAND, cmd::ID_VIEW_MODULES & 0xFFF0u, 0);
    QApplication::processEvents();
    EXPECT_FALSE(modules->isVisible());
    EXPECT_TRUE(threads->isVisible());
    ::SendMessageW(Window(), WM_SYSCOMMAND, cmd::ID_VIEW_THREADS, 0);
    QApplication::processEvents();
    EXPECT_FALSE(threads->isVisible());
    ::SendMessageW(Window(), WM_SYSCOMMAND, cmd::ID_VIEW_MODULES, 0);
    ::SendMessageW(Window(), WM_SYSCOMMAND, cmd::ID_VIEW_THREADS, 0);
    QApplication::processEvents();
    EXPECT_TRUE(modules->isVisible());
    EXPECT_TRUE(threads->isVisible());
}

// Whether an item of the command stands in the menu or in one of its submenus (each menu item
// is an action of its own that carries its command id).
bool InMenu(const QMenu* menu, cmd::Id id)
{
    for (const QAction* a : menu->actions())
        if ((a->menu() && InMenu(a->menu(), id)) ||
            (!a->menu() && a->property("kesCommand").toUInt() == id))
            return true;
    return false;
}

// Windows has no open-files backend: no files bar, and View offers none; Send Signal offers
// only what Windows does.
TEST_F(MainFrameWindows, NoFilesBarAndOnlyTheSignalsWindowsHas)
{
    EXPECT_EQ(Bar("CFilesBar"), nullptr);
    EXPECT_EQ(frame->FilesBar(), nullptr);
    const auto inMainMenu = [this](cmd::Id id) {
        for (const QAction* top : frame->menuBar()->actions())
            if (top->menu() && InMenu(top->menu(), id))
                return true;
        return false;
    };
    EXPECT_TRUE(inMainMenu(cmd::ID_VIEW_MODULES));
    EXPECT_FALSE(inMainMenu(cmd::ID_VIEW_FILES));
    for (cmd::Id id : {cmd::ID_SIGNAL_TERM, cmd::ID_SIGNAL_STOP, cmd::ID_SIGNAL_CONT,
                       cmd::ID_SIGNAL_KILL, cmd::ID_SUSPEND_PROCESS, cmd::ID_RESUME_PROCESS})
        EXPECT_TRUE(inMainMenu(id)) << id;
    for (cmd::Id id : {cmd::ID_SIGNAL_HUP, cmd::ID_SIGNAL_INT, cmd::ID_SIGNAL_QUIT,
                       cmd::ID_SIGNAL_USR1, cmd::ID_SIGNAL_USR2})
        EXPECT_FALSE(inMainMenu(id)) << id;
    // The command itself does nothing and a saved state of the bars restores without it.
    frame->Router().Execute(cmd::ID_VIEW_FILES);
    QApplication::processEvents();
    EXPECT_EQ(Bar("CFilesBar"), nullptr);
}

// The system's minimize command (exactly SC_MINIMIZE) puts the window into the tray before it
// could minimize: hidden at once, never iconic; Restore brings it back.
TEST_F(MainFrameWindows, MinimizeCommandGoesToTheTrayWithoutMinimizing)
{
    ::SendMessageW(Window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_FALSE(::IsIconic(Window()));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(frame->isMinimized());
    QApplication::processEvents();
    EXPECT_FALSE(::IsIconic(Window()));
    frame->Router().Execute(cmd::ID_RESTORE);
    QApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(::IsIconic(Window()));
}

TEST(DesktopWindows, LockKeysAreKnown)
{
    EXPECT_TRUE(QueryLockKeys().known);
}

// The shell gives an executable its icon; a program's own file is a real file for the menu.
TEST(DesktopWindows, FileIconsAndFileMenuOfTheTestProgram)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QIcon icon = GetSystemImageList().Icon(GetSystemIconIndex(self));
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(16, 16).isNull());

    std::unique_ptr<QMenu> menu(BuildShellFileMenu(nullptr, self));
    ASSERT_NE(menu, nullptr);
    std::vector<QString> names;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            names.push_back(a->objectName());
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("open"), QStringLiteral("openWith"),
                                           QStringLiteral("openFolder"), QStringLiteral("copyPath"),
                                           QStringLiteral("properties")}));
    EXPECT_EQ(BuildShellFileMenu(nullptr, self + QStringLiteral(".missing")), nullptr);
}

// What the shell's menu held while it was open; it is closed again unchosen.
std::vector<std::wstring> g_shellMenuItems;

void CALLBACK ReadAndCloseMenu(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    if (HWND popup = ::FindWindowW(L"#32768", nullptr)) {
        const auto menu = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
        if (menu)
            for (const MenuEntry& e : Entries(menu))
                if (!e.separator)
                    g_shellMenuItems.push_back(e.text);
    }
    ::EndMenu();
}

// The file's menu is the shell's own, for the file itself, at the point; dismissing it runs
// nothing (the program's file is still there and the test goes on).
TEST(DesktopWindows, ShellFileMenuIsTheShellsOwnMenu)
{
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    g_shellMenuItems.clear();
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 700, ReadAndCloseMenu);
    ASSERT_NE(timer, 0u);
    ShowShellFileMenu(&owner, QCoreApplication::applicationFilePath(), QPoint(50, 50));
    EXPECT_FALSE(g_shellMenuItems.empty()) << "no shell menu was open";
    // The shell's own item for the file's properties (its text, mnemonic aside).
    bool properties = false;
    for (std::wstring text : g_shellMenuItems) {
        std::erase(text, L'&');
        properties = properties || text == L"Properties";
    }
    EXPECT_TRUE(properties);
    EXPECT_TRUE(QFileInfo::exists(QCoreApplication::applicationFilePath()));
}

// The program's own properties dialog, as shown where the shell has none: the Windows path, the
// size in bytes, the file's times.
TEST(DesktopWindows, OwnPropertiesDialogShowsTheFile)
{
    const QString self = QCoreApplication::applicationFilePath();
    CFilePropertiesDialog dialog(self);
    EXPECT_EQ(dialog.Value(ids::IDS_PROP_PATH), QDir::toNativeSeparators(self));
    EXPECT_FALSE(dialog.Value(ids::IDS_PROP_SIZE).isEmpty());
    EXPECT_FALSE(dialog.Value(ids::IDS_PROP_MODIFIED).isEmpty());
    EXPECT_TRUE(dialog.Value(ids::IDS_PROP_MODE).isEmpty());
    EXPECT_FALSE(ShowFileProperties(self + QStringLiteral(".missing")));

    // The shell's properties sheet, or where it has none (Wine 8) the program's own dialog.
    ASSERT_TRUE(ShowFileProperties(self));
    QTest::qWait(500);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("FilePropertiesDialog") && w->isVisible())
            w->close();
    EXPECT_EQ(FileModeText(0104755), QStringLiteral("-rwsr-xr-x (4755)"));
}

}  // namespace
