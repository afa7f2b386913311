// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The main window after an act on the selected process: the bars show it as it is now.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "MainFrameFixture.h"
#include "TestChild.h"
#include "ThreadsBar.h"

namespace {

template <class Pred>
bool WaitFor(Pred pred, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs act, answering its confirmation with OK.
void Confirmed(const std::function<void()>& act)
{
    QTimer poll;
    poll.setInterval(10);
    QPointer<QWidget> last;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == last)
            return;
        last = box;
        QMetaObject::invokeMethod(
            box, [box] { box->button(QMessageBox::Ok)->click(); }, Qt::QueuedConnection);
    });
    poll.start();
    act();
    QApplication::processEvents();
}

struct FrameActs : MainFrameFixture {
    // Whether the threads bar lists two threads or more and each one's "Suspended" cell reads
    // text.
    bool AllSuspendedCellsRead(const QString& text) const
    {
        const QStringList cells = SuspendedCells().split(QLatin1Char(' '));
        return cells.size() >= 2 && cells.count(text) == cells.size();
    }
    // The threads bar's "Suspended" cells, one per thread row, joined by spaces.
    QString SuspendedCells() const
    {
        const auto* bar = frame->findChild<CThreadsBar*>();
        const QAbstractItemModel* model = bar->List()->model();
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("Suspended"))
                column = c;
        QStringList cells;
        for (int r = 0; column >= 0 && r < model->rowCount(); ++r)
            cells << model->index(r, column).data().toString();
        return cells.join(QLatin1Char(' '));
    }
};

// Suspend Process and Resume Process on the selected process: its threads read "Stopped" in the
// threads bar at once, and "No" again after the resume, without selecting it again.
TEST_F(FrameActs, TheThreadsBarFollowsSuspendAndResumeOfTheSelectedProcess)
{
    TestChild child({"--threads", "2"});
    CProcessView* view = frame->FindProcessView();
    view->Refill();
    int row = -1;
    for (int r = 0; r < view->Model().rowCount(); ++r)
        if (view->Model().RowAt(r).record.key.pid == static_cast<ProcessId>(child.pid()))
            row = r;
    ASSERT_GE(row, 0);
    view->selectionModel()->setCurrentIndex(view->Model().index(row, 0),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    ASSERT_TRUE(frame->findChild<CThreadsBar*>()->isVisible());
    ASSERT_TRUE(WaitFor([&] { return AllSuspendedCellsRead(QStringLiteral("No")); }, 5000))
        << SuspendedCells().toStdString();

    Confirmed([&] { view->RunCommand(cmd::ID_SUSPEND_PROCESS); });
    ASSERT_TRUE(WaitFor([&] { return StateOf(child.pid()) == 'T'; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return AllSuspendedCellsRead(QStringLiteral("Stopped")); }, 1000))
        << SuspendedCells().toStdString();

    Confirmed([&] { view->RunCommand(cmd::ID_RESUME_PROCESS); });
    ASSERT_TRUE(WaitFor([&] { return StateOf(child.pid()) != 'T'; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return AllSuspendedCellsRead(QStringLiteral("No")); }, 1000))
        << SuspendedCells().toStdString();
}

}  // namespace
