// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Kill dialog and the GUI's kill requests: Kill, Notify, waiting or on a worker thread.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QPointer>

#include <functional>
#include <vector>

#include "sysinfo/ProcessEnum.h"
#include "tools/KillRequest.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The confirmation before a process is ended (dialog 135): "End process NAME (PID N)?" in bold
// with the process's command line below it (its controls escaped), the executable's icon, Kill
// (hard termination), End (ask the process to exit: SIGTERM, and with "Kill it if it has not
// ended after N seconds" a SIGKILL when it has not), Notify (a close request to the process's
// windows; enabled only when one of them can take one), Cancel, and the boxes "Wait process
// termination" and "Report on fail" (the latter enabled only while the former is unchecked;
// its value counts all the same). Kill and End are disabled for the program's own process. Both
// boxes and End's time-out (the kill wait, "ProcessKillWait") start from the settings and go
// back to them when the dialog is destroyed, whatever closed it; the kill after the time-out is
// off whenever the dialog opens.
//
// Kill, End and Notify start a kill request for the process identity the dialog was opened
// with. Without the wait the request runs on a worker thread and the dialog closes at once
// (Rejected); the worker refreshes the list when the process has ended. With the wait the
// request runs here; when it ended the process the dialog closes with Accepted, so the caller
// refreshes the list; otherwise it stays open.
//
// Opened for several processes (SetTargets), the dialog lists them ("name (PID)", the first 15
// and "and N more"); each button acts on every one of them, each keyed to its own identity
// (Notify on those that have a window to ask), and one report sums up the failures. A waited
// request for several processes closes the dialog with Accepted when it is done.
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
    // The process's name: the prompt names it, and so does a failure report when the path is
    // empty.
    void SetProcessName(const QString& name);
    // Several processes to end at once (the first is the one the dialog was built for); with
    // one target this is the single-process dialog.
    void SetTargets(const std::vector<ActTarget>& targets);

    // Where the dialog goes for a wanted point, the dialog's size and the screen's area.
    static QPoint Placement(QPoint wanted, QSize size, const QRect& area);

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Method { Kill, End, Notify };
    void OnEnd(Method method);
    void UpdateReportBox();
    void UpdatePrompt();
    void UpdateButtons();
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
    QLabel* m_details = nullptr;
    QPushButton* m_notify = nullptr;
    QPushButton* m_kill = nullptr;
    QPushButton* m_end = nullptr;
    QCheckBox* m_fallback = nullptr;
    QSpinBox* m_fallbackSeconds = nullptr;
    std::vector<ActTarget> m_targets;  // more than one: the dialog is for all of them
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
