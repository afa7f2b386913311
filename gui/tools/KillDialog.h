// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Kill dialog and the GUI's kill requests: Kill, Notify, waiting or on a worker thread.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QPointer>

#include <functional>

#include "sysinfo/ProcessEnum.h"
#include "tools/KillRequest.h"

class QCheckBox;
class QLabel;
class QPushButton;

// The confirmation before a process is ended (dialog 135): "Kill process NAME?" in bold, the
// executable's icon, Kill (hard termination; disabled for the program's own process), Notify
// (a close request to the process's windows; enabled only when one of them can take one),
// Cancel, and the boxes "Wait process termination" and "Report on fail" (the latter enabled only
// while the former is unchecked; its value counts all the same). Both boxes start from the
// settings and go back to them when the dialog is destroyed, whatever closed it.
//
// Kill and Notify start a kill request for the process identity the dialog was opened with.
// Without the wait the request runs on a worker thread and the dialog closes at once (Rejected);
// the worker refreshes the list when the process has ended. With the wait the request runs here;
// when it ended the process the dialog closes with Accepted, so the caller refreshes the list;
// otherwise it stays open.
class CKillDialog : public QDialog {
    Q_OBJECT
public:
    // wanted: the screen point for the dialog's top-left corner, or (-1, -1) to centre it on
    // its parent; the dialog is kept inside the screen.
    CKillDialog(const ProcessKey& process, CProcessEnum& processes, const QString& path,
                QPoint wanted, QWidget* parent = nullptr);
    ~CKillDialog() override;

    // The list to refresh after a background request ended the process, and how; refresh runs
    // on the GUI thread, and only while the list exists.
    void SetListWindow(QWidget* list, std::function<void()> refresh);
    // The executable's large icon; none is shown when it is null.
    void SetIcon(const QIcon& icon);
    // The process's name: a failure report names it when the path is empty.
    void SetProcessName(const QString& name);

    // Where the dialog goes for a wanted point, the dialog's size and the screen's area.
    static QPoint Placement(QPoint wanted, QSize size, const QRect& area);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnEnd(bool polite);
    void UpdateReportBox();
    void WriteSettings();

    ProcessKey m_process;
    CProcessEnum& m_processes;
    QString m_path;
    QString m_name;
    QPoint m_wanted;
    QPointer<QWidget> m_list;
    std::function<void()> m_refresh;
    QLabel* m_icon = nullptr;
    QLabel* m_prompt = nullptr;
    QPushButton* m_notify = nullptr;
    QPushButton* m_kill = nullptr;
    QPushButton* m_cancel = nullptr;
    QCheckBox* m_wait = nullptr;
    QCheckBox* m_report = nullptr;
    bool m_placed = false;
};

// A kill request as the GUI starts it (see KillRequest.h); a reported failure shows a message
// box with the system's reason.
struct KillRequestArgs {
    KillRequestParams params;
    QDialog* dialog = nullptr;  // the Kill dialog it comes from, or nullptr
    // What to refresh after a background request ended the process; refresh runs on the GUI
    // thread while list exists.
    QWidget* list = nullptr;
    std::function<void()> refresh;
    bool wait = false;  // runs here instead of on a worker
};

// Starts a kill request from the GUI. Without the wait, a started request closes the dialog
// (Rejected). False when the worker could not be started. With the wait, *exitCode gets 0 when
// the process ended, else 1.
bool StartKillRequest(const KillRequestArgs& args, CProcessEnum& processes,
                      int* exitCode = nullptr);
