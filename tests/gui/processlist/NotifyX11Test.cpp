// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Notify on the process list, against a real X server: the program's windows are asked to
// close, it exits, and its row goes.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "KillDialog.h"
#include "ProcessView.h"
#include "Settings.h"
#include "TestChild.h"
#include "sysinfo/ModuleEnum.h"
#include "sysinfo/ProcessEnum.h"

namespace {

int RowOf(CProcessView& view, pid_t pid)
{
    const auto& rows = view.Model().Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].record.key.pid == static_cast<ProcessId>(pid))
            return static_cast<int>(i);
    return -1;
}

TEST(NotifyX11, ClosesTheWindowsOfTheProgramAndItExits)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server";
    TestChild client = TestChild::Program(
        {std::string(KES_TEST_HELPER_DIR) + "/kes-x11client", "--windows", "2", "--dialogs", "1"},
        true);
    CProcessView view(GetProcessEnum(), GetModuleEnum(), GetSettings());
    view.resize(900, 500);
    view.show();

    // Until its windows are on the display, Notify stays disabled for it.
    bool enabled = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!enabled && std::chrono::steady_clock::now() < deadline) {
        view.Refill();
        const int row = RowOf(view, client.pid());
        if (row >= 0) {
            view.selectionModel()->setCurrentIndex(view.Model().index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
            CCmdUI ui;
            enabled = view.QueryCommand(cmd::ID_NOTIFY, ui) && ui.Enabled();
        }
        if (!enabled)
            QTest::qWait(100);
    }
    ASSERT_TRUE(enabled) << "the test client's windows never showed";
    EXPECT_EQ(view.GetSelectedPid(), static_cast<ProcessId>(client.pid()));

    view.RunCommand(cmd::ID_NOTIFY);
    EXPECT_TRUE(client.Reap(5000)) << "the program did not exit after Notify";
    // The request's refresh comes back to the list on the GUI thread.
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (RowOf(view, client.pid()) >= 0 && std::chrono::steady_clock::now() < gone)
        QTest::qWait(50);
    EXPECT_LT(RowOf(view, client.pid()), 0);
}

TEST(NotifyX11, DisabledForAProgramWhoseWindowsTakeNoCloseRequest)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server";
    TestChild client = TestChild::Program(
        {std::string(KES_TEST_HELPER_DIR) + "/kes-x11client", "--windows", "2", "--no-delete"},
        true);
    CProcessView view(GetProcessEnum(), GetModuleEnum(), GetSettings());
    view.resize(900, 500);
    view.show();
    // Its windows show (the row is drawn as an application's) ...
    bool shown = false;
    int row = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        view.Refill();
        row = RowOf(view, client.pid());
        shown = row >= 0 && view.Model().RowAt(row).record.hasWindow;
        if (!shown)
            QTest::qWait(100);
    }
    ASSERT_TRUE(shown) << "the test client's windows never showed";
    // ... but none of them can be asked to close: Notify is disabled, in the list and in the
    // Kill dialog.
    view.selectionModel()->setCurrentIndex(view.Model().index(row, 0),
                                           QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
    CCmdUI ui;
    ASSERT_TRUE(view.QueryCommand(cmd::ID_NOTIFY, ui));
    EXPECT_FALSE(ui.Enabled());
    CKillDialog dialog(view.GetSelectedKey(), GetProcessEnum(), view.GetSelectedPath(), {-1, -1});
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("notify"))->isEnabled());
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("kill"))->isEnabled());
}

}  // namespace
