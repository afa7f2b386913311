// Kestrum - process viewer and task manager.
#pragma once

#include <QMainWindow>

#include "shell/CommandRouter.h"

class CProcessView;
class CKesDoc;
class QLabel;
class QTimer;
class QToolBar;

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
    CCommandRouter& Router() { return *m_router; }
    QToolBar* ToolBar() const { return m_toolBar; }
    void UpdateMainTitle();
    // The FileVersion text of the program's own version information (for the mail subject).
    void SetOwnFileVersion(const QString& version) { m_fileVersion = version; }
    // Saves the bar layout under "BarState".
    void SaveBarState();

    bool QueryCommand(cmd::Id id, CCmdUI& ui) override;
    void RunCommand(cmd::Id id) override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void UpdateIndicators();
    void OnApplicationStateChanged(Qt::ApplicationState state);
    std::vector<CCommandTarget*> Route();

    CKesDoc& m_document;
    CCommandTarget& m_application;
    CCommandRouter* m_router = nullptr;
    CProcessView* m_view = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_caps = nullptr;
    QLabel* m_num = nullptr;
    QLabel* m_scroll = nullptr;
    QTimer* m_idleTimer = nullptr;
    QString m_fileVersion;
    bool m_firstActivation = true;
    bool m_barStateSaved = false;
};

// Opens an address with the desktop's handler (a web page, a mail address).
bool OpenAddress(const QString& address);
