// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The main window: toolbar, status bar, process view and detail bars, the route, the tray.
#pragma once

#include <QMainWindow>

#include "CommandRouter.h"
#include "sysinfo/SystemLoad.h"

class CFilesBar;
class CModulesBar;
class CProcessFilterEdit;
class CProcessView;
class CThreadsBar;
class CListBar;
class CKesDoc;
class QDockWidget;
class QLabel;
class QTimer;
class QToolBar;
class CCustomToolBar;
class CFrameTrayIcon;
class CStringMenuTip;

// The main window: toolbar, status bar and the process view, the command route, the title,
// the refresh on returning to the program, and the commands that belong to no view.
class CMainFrame : public QMainWindow, public CCommandTarget {
    Q_OBJECT
public:
    // The route after the frame: the application. The frame owns the view; the document is the
    // application's.
    CMainFrame(CKesDoc& document, CCommandTarget& application, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CProcessView* FindProcessView() const { return m_view; }
    CProcessFilterEdit* FilterEdit() const { return m_filter; }
    // The status bar's pane with the process count.
    QLabel* CountPane() const { return m_count; }
    CModulesBar* ModulesBar() const { return m_modulesBar; }
    CThreadsBar* ThreadsBar() const { return m_threadsBar; }
    CFilesBar* FilesBar() const { return m_filesBar; }
    CCommandRouter& Router() { return *m_router; }
    CCustomToolBar* ToolBar() const { return m_toolBar; }
    CFrameTrayIcon* TrayIcon() const { return m_tray; }
    CStringMenuTip* MenuTip() const { return m_menuTip; }
    void UpdateMainTitle();
    // The FileVersion text of the program's own version information (for the mail subject).
    void SetOwnFileVersion(const QString& version) { m_fileVersion = version; }
    // Saves the bar layout under "BarState".
    void SaveBarState();

    bool QueryCommand(cmd::Id id, CCmdUI& ui) override;
    void RunCommand(cmd::Id id) override;

signals:
    // The window closed (its close box, Exit, or the application's exit path), after it saved
    // its own state: the application ends.
    void Closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Minimizing hides the window into the tray instead while the desktop has a tray host;
    // without one the window minimizes as any other (checked at every minimize, so a host that
    // appears later takes the window from then on).
    void changeEvent(QEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void MinimizeToTray(Qt::WindowStates previous);
    void CreateStatusBar();
    void UpdateIndicators();
    void UpdateSystemLoad();
    void OnApplicationStateChanged(Qt::ApplicationState state);
    std::vector<CCommandTarget*> Route();
    void CreateBars();
    void ToggleBar(QDockWidget* bar);
    // The detail bars in the order the route offers them commands.
    std::vector<CListBar*> Bars() const;
    // F6 and Ctrl+Tab: the focus to the next (or previous) pane in screen order.
    void MoveFocusToPane(bool forward);
    // Accessible names and descriptions of the panes, read by screen readers.
    void NameForAssistiveTechnology();

    CKesDoc& m_document;
    CCommandTarget& m_application;
    CCommandRouter* m_router = nullptr;
    CProcessView* m_view = nullptr;
    CProcessFilterEdit* m_filter = nullptr;
    QLabel* m_count = nullptr;
    CModulesBar* m_modulesBar = nullptr;
    CThreadsBar* m_threadsBar = nullptr;
    CFilesBar* m_filesBar = nullptr;
    CCustomToolBar* m_toolBar = nullptr;
    CFrameTrayIcon* m_tray = nullptr;
    CStringMenuTip* m_menuTip = nullptr;
    QLabel* m_caps = nullptr;
    QLabel* m_num = nullptr;
    QLabel* m_scroll = nullptr;
    QLabel* m_systemLoad = nullptr;  // CPU and memory of the whole system, with each refill
    CSystemLoadSampler m_loadSampler;
    QTimer* m_idleTimer = nullptr;
    QString m_fileVersion;
    bool m_firstActivation = true;
    bool m_barStateSaved = false;
    // The next minimized state is a plain one (the tray refused the icon): not for the tray.
    bool m_plainMinimize = false;
};

// Opens an address with the desktop's handler (a web page, a mail address).
bool OpenAddress(const QString& address);
