// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The threads bar: filling from the thread enumeration, the kept selection, Suspend/Resume.
#include "ThreadsBar.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QTableView>

#include "GuiUtil.h"
#include "SortToolkit.h"
#include "bars/DetailColumns.h"
#include "res/StringTable.h"
#include "util/OwnProcess.h"

CThreadsBar::CThreadsBar(CThreadEnum& threads, CSettings& settings, QWidget* parent)
    : CListBar(QString::fromStdString(LoadString(ids::IDS_THREADS_TITLE)), false, settings, parent),
      m_threads(threads),
      m_model(this)
{
    setObjectName(QStringLiteral("ThreadsBar"));
    QStringList headers;
    for (const std::string& h : ThreadColumnHeaders())
        headers.push_back(QString::fromStdString(h));
    m_model.SetHeaders(headers);
    SetListModel(&m_model);
    RestoreSortState();
}

CThreadsBar::~CThreadsBar()
{
    SaveSortState();
}

QString CThreadsBar::GetTitle() const
{
    return QString::fromStdString(LoadString(ids::IDS_THREADS_TITLE));
}

ThreadKey CThreadsBar::SelectedThread() const
{
    // The view makes a row current without selecting it when it gets the focus back (after a
    // menu closed, say); only a selected row is the user's pick.
    const int row = CurrentRow();
    if (row < 0 || !List()->selectionModel()->isRowSelected(row, {}))
        return {};
    return m_model.RowAt(row).record;
}

std::uint32_t CThreadsBar::GetSelectedThreadId() const
{
    return SelectedThread().tid;
}

bool CThreadsBar::IsOwnProcess() const
{
    return m_currentPid == static_cast<ProcessId>(OwnProcessId());
}

void CThreadsBar::OnProcessSelected(QObject*, int code, ProcessId pid)
{
    if (code == 1)
        FillList(pid);
}

void CThreadsBar::FillList(ProcessId pid)
{
    if (!MainWindowVisible())
        return;
    const bool hadSelection = List()->selectionModel()->hasSelection();
    const ThreadKey kept = hadSelection ? SelectedThread() : ThreadKey{};
    ListRedrawLock lock(List());
    const ProcessId self = static_cast<ProcessId>(OwnProcessId());
    std::vector<CBarListModel<ThreadKey>::Row> rows;
    for (ThreadId tid = m_threads.First(pid); tid != kNoThread; tid = m_threads.Next()) {
        CBarListModel<ThreadKey>::Row row;
        row.record = m_threads.GetThreadKey();
        // A thread that took the id of one that ended is another row.
        row.key = {tid, row.record.startTime};
        for (const std::string& c : ThreadRowCells(m_threads, self))
            row.cells.push_back(QString::fromStdString(c));
        rows.push_back(std::move(row));
    }
    m_model.Apply(std::move(rows));
    if (IsAutoResize())
        FitColumns(List(), -1);
    Resort();
    int row = kept.tid != kNoThread && m_model.rowCount() > 0
                  ? m_model.FindKey({kept.tid, kept.startTime})
                  : -1;
    if (row < 0 && kept.tid != kNoThread && QApplication::activePopupWidget() != nullptr) {
        // The thread ended while a menu is open on it: no other thread takes its place, so
        // the command chosen from that menu cannot reach a thread the user did not pick.
        List()->selectionModel()->clear();
    } else if (kept.tid != kNoThread && m_model.rowCount() > 0) {
        if (row < 0)
            row = 0;
        const QModelIndex idx = m_model.index(row, 0);
        List()->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
        List()->scrollTo(idx);
    }
    m_currentPid = pid;
    setWindowTitle(QString::fromStdString(ThreadsCaption(m_model.rowCount())));
}

bool CThreadsBar::QueryCommand(cmd::Id id, CCmdUI& ui)
{
    switch (id) {
    case cmd::ID_SUSPEND_THREAD: {
        const ThreadKey t = SelectedThread();
        if (IsOwnProcess() || t.tid == kNoThread) {
            ui.SetCheck(false);
            ui.Enable(false);
        } else if (m_threads.IsThreadStoppedByOther(t)) {
            // Resuming it would take a SIGCONT to its whole process, which the user did not
            // ask for; the prompt says so.
            ui.SetCheck(true);
            ui.Enable(false);
            ui.SetPrompt(QString::fromStdString(LoadString(ids::IDS_THREAD_STOPPED_PROMPT)));
        } else {
            ui.SetCheck(m_threads.IsThreadSuspended(t));
            ui.Enable(m_threads.CanOpenThread(t));
        }
        return true;
    }
    case cmd::ID_KILL:
    case cmd::ID_NOTIFY: ui.Enable(m_threads.IsOpenThreadAvailable()); return true;
    default: return CListBar::QueryCommand(id, ui);
    }
}

void CThreadsBar::RunCommand(cmd::Id id)
{
    switch (id) {
    case cmd::ID_SUSPEND_THREAD: {
        // The act names the row's thread by its key: if that thread has ended, even when its
        // id already names another thread, nothing is touched.
        const ThreadKey t = SelectedThread();
        if (IsOwnProcess() || t.tid == kNoThread || m_threads.IsThreadStoppedByOther(t) ||
            !m_threads.SuspendOrResumeThread(t, !m_threads.IsThreadSuspended(t)))
            MessageBeep();
        break;
    }
    case cmd::ID_KILL:
    case cmd::ID_NOTIFY: break;
    default: CListBar::RunCommand(id); break;
    }
}
