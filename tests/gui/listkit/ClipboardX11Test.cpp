// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The clipboard on a real X server, where another client can hold the clipboard against us.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>

#include <cstring>

#include <QStandardItemModel>
#include <QTableView>

#include "GuiUtil.h"
#include "ListCommands.h"

namespace {

// Another X client that owns CLIPBOARD from now on (and never hands out its data).
class OtherOwner {
public:
    OtherOwner() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const char name[] = "CLIPBOARD";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        if (atom == nullptr)
            return;
        m_clipboard = atom->atom;
        std::free(atom);
    }
    ~OtherOwner() { xcb_disconnect(m_connection); }

    // Takes the clipboard at the server's present time; true when the server made it the owner.
    bool Take()
    {
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr);
        const bool owner = reply != nullptr && reply->owner == m_window;
        std::free(reply);
        return owner;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
};

}  // namespace

// X11 sets a selection owner only for a request whose time is not older than the present
// owner's: a client that took the clipboard after the last event Qt saw wins, and Qt's write
// has no effect (Qt itself only warns). SetClipboardText reports it.
TEST(ClipboardX11, AWriteTheServerIgnoresIsReportedAsFailed)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server";
    ASSERT_TRUE(SetClipboardText(QStringLiteral("first")));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "first");

    OtherOwner other;
    QThread::msleep(50);  // the server's clock moves past the time Qt knows
    ASSERT_TRUE(other.Take());
    EXPECT_FALSE(SetClipboardText(QStringLiteral("second")));
}

// Copy of a selected row while another client holds the clipboard: the user hears that nothing
// was copied, as for an empty list.
// Like every test here it needs a fresh process (ctest runs each alone): after another owner, the
// selection's last change is newer than any time this process's Qt knows.
TEST(ClipboardX11, CopyThatTheClipboardRefusesBeeps)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server";
    QStandardItemModel model(1, 2);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("sleep")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("/usr/bin/sleep")));
    QTableView list;
    list.setModel(&model);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    int beeps = 0;
    SetBeepHandler([&beeps] { ++beeps; });
    const QPoint outside(-10000, -10000);
    CopyListText(list, outside);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "sleep\t/usr/bin/sleep");

    OtherOwner other;
    QThread::msleep(50);
    ASSERT_TRUE(other.Take());
    CopyListText(list, outside);
    EXPECT_EQ(beeps, 1);
    SetBeepHandler({});
}
