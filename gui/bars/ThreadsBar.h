// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The threads bar: the threads of the selected process, Suspend and Resume of the selected one.
#pragma once

#include "ListBar.h"
#include "sysinfo/ThreadEnum.h"

// The threads of the selected process, with suspending and resuming the selected thread.
class CThreadsBar : public CListBar {
    Q_OBJECT
public:
    CThreadsBar(CThreadEnum& threads, CSettings& settings, QWidget* parent = nullptr);
    ~CThreadsBar() override;

    void OnProcessSelected(QObject* sender, int code, ProcessId pid) override;
    bool IsCaseInsensitiveColumn(int) const override { return false; }
    std::uint32_t GetSelectedThreadId() const override;
    QString GetStateName() const override { return QStringLiteral("ThreadsBar"); }
    std::uint32_t GetMenuId() const override { return 142; }
    QString GetTitle() const override;
    void FillList(ProcessId pid) override;

    ProcessId CurrentProcessId() const { return m_currentPid; }
    CBarListModel<ThreadKey>& Model() { return m_model; }
    // The key of the selected row's thread (a current row that is not selected does not
    // count); tid kNoThread when no row is selected.
    ThreadKey SelectedThread() const;

    bool QueryCommand(cmd::Id id, CCmdUI& ui) override;
    void RunCommand(cmd::Id id) override;

protected:
    // The list shows the present state whenever the menu opens.
    void BeforeContextMenu() override { FillList(m_currentPid); }

private:
    bool IsOwnProcess() const;

    CThreadEnum& m_threads;
    CBarListModel<ThreadKey> m_model;
    ProcessId m_currentPid = 0;
};
