// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The application: version information, document and main frame, its commands, the one exit.
#pragma once

#include <QApplication>
#include <QString>

#include <memory>

#include "CommandRouter.h"
#include "KesDoc.h"

class CMainFrame;
class QSocketNotifier;

// The application: its own version information, the document and the main frame, the
// commands that belong to the application, and saving the settings at exit.
class CMainApp : public CCommandTarget {
public:
    CMainApp(int& argc, char** argv);
    ~CMainApp() override;

    // Creates the window, shows it maximized and runs until it closes; the exit code.
    int Run();
    CMainFrame* MainFrame() const { return m_frame.get(); }

    // The version texts of the program's own file.
    const QString& ProductVersion() const { return m_productVersion; }
    const QString& FileVersion() const { return m_fileVersion; }

    bool QueryCommand(cmd::Id id, CCmdUI& ui) override;
    void RunCommand(cmd::Id id) override;

    // The one way out: closes the main window (which saves its own state) and ends the event
    // loop; Run then destroys the frame and writes the settings once. Exit in the menus and in
    // the tray icon's menu, the window's close box, SIGTERM and SIGINT all come here.
    void Exit();

private:
    // SIGTERM (a desktop session ending) and SIGINT reach Exit through a pipe that the handler
    // writes and the event loop watches.
    void InstallExitSignals();

    QApplication m_app;
    QSocketNotifier* m_exitSignals = nullptr;
    bool m_exiting = false;
    QString m_productVersion;
    QString m_fileVersion;
    CKesDoc m_document;
    std::unique_ptr<CMainFrame> m_frame;
};
